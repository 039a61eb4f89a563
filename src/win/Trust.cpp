// WinVerifyTrust and the catalog administrator, loaded at run time: a start that shows no
// publisher loads neither wintrust nor crypt32.
#include "win/Trust.h"

#include "win/Handles.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <mutex>
#include <vector>

namespace win {

namespace {

using HCatAdmin = HANDLE;
using HCatInfo = HANDLE;

// Filled in by CryptCATCatalogInfoFromContext, so the order and sizes of its fields must stay as
// that function expects them. cbStruct has to be set before the call.
struct CatalogInfo {
    DWORD cbStruct;
    WCHAR wszCatalogFile[MAX_PATH];
};

using WinVerifyTrustFn = LONG(WINAPI*)(HWND, GUID*, LPVOID);
using ProvDataFn = CRYPT_PROVIDER_DATA*(WINAPI*)(HANDLE);
using ProvSignerFn = CRYPT_PROVIDER_SGNR*(WINAPI*)(CRYPT_PROVIDER_DATA*, DWORD, BOOL, DWORD);
using ProvCertFn = CRYPT_PROVIDER_CERT*(WINAPI*)(CRYPT_PROVIDER_SGNR*, DWORD);
using AcquireContext2Fn = BOOL(WINAPI*)(HCatAdmin*, const GUID*, const WCHAR*, const void*, DWORD);
using AcquireContextFn = BOOL(WINAPI*)(HCatAdmin*, const GUID*, DWORD);
using CalcHash2Fn = BOOL(WINAPI*)(HCatAdmin, HANDLE, DWORD*, BYTE*, DWORD);
using CalcHashFn = BOOL(WINAPI*)(HANDLE, DWORD*, BYTE*, DWORD);
using EnumCatalogFn = HCatInfo(WINAPI*)(HCatAdmin, BYTE*, DWORD, DWORD, HCatInfo*);
using CatalogInfoFn = BOOL(WINAPI*)(HCatInfo, CatalogInfo*, DWORD);
using ReleaseCatalogFn = BOOL(WINAPI*)(HCatAdmin, HCatInfo, DWORD);
using ReleaseContextFn = BOOL(WINAPI*)(HCatAdmin, DWORD);
using CertNameFn = DWORD(WINAPI*)(PCCERT_CONTEXT, DWORD, DWORD, void*, LPWSTR, DWORD);

template <class Function>
Function Proc(HMODULE module, const char* name)
{
    // A module that did not load and a function it does not export both end as null, so one test
    // of the pointer covers both. The cast goes by way of void* because GetProcAddress returns a
    // function pointer of another type.
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

// The functions of wintrust and crypt32 this program calls, each null where missing.
struct TrustLibrary {
    // Looked for in the System32 folder alone, so a DLL of the same name beside the program is not
    // picked up.
    UniqueLibrary wintrust{::LoadLibraryExW(L"wintrust.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)};
    UniqueLibrary crypt32{::LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)};
    // Members are initialised in the order they are declared: both modules must stay above the
    // pointers taken from them.
    WinVerifyTrustFn verify = Proc<WinVerifyTrustFn>(wintrust.get(), "WinVerifyTrust");
    ProvDataFn provData = Proc<ProvDataFn>(wintrust.get(), "WTHelperProvDataFromStateData");
    ProvSignerFn provSigner = Proc<ProvSignerFn>(wintrust.get(), "WTHelperGetProvSignerFromChain");
    ProvCertFn provCert = Proc<ProvCertFn>(wintrust.get(), "WTHelperGetProvCertFromChain");
    // The newer pair, acquire2 and calcHash2, lets the caller name the hash algorithm; the older
    // pair, acquire and calcHash, does not. CatalogAdmin uses one pair or the other, never a
    // mixture.
    AcquireContext2Fn acquire2 = Proc<AcquireContext2Fn>(wintrust.get(), "CryptCATAdminAcquireContext2");
    AcquireContextFn acquire = Proc<AcquireContextFn>(wintrust.get(), "CryptCATAdminAcquireContext");
    CalcHash2Fn calcHash2 = Proc<CalcHash2Fn>(wintrust.get(), "CryptCATAdminCalcHashFromFileHandle2");
    CalcHashFn calcHash = Proc<CalcHashFn>(wintrust.get(), "CryptCATAdminCalcHashFromFileHandle");
    EnumCatalogFn enumCatalog = Proc<EnumCatalogFn>(wintrust.get(), "CryptCATAdminEnumCatalogFromHash");
    CatalogInfoFn catalogInfo = Proc<CatalogInfoFn>(wintrust.get(), "CryptCATCatalogInfoFromContext");
    ReleaseCatalogFn releaseCatalog = Proc<ReleaseCatalogFn>(wintrust.get(), "CryptCATAdminReleaseCatalogContext");
    ReleaseContextFn releaseContext = Proc<ReleaseContextFn>(wintrust.get(), "CryptCATAdminReleaseContext");
    CertNameFn certName = Proc<CertNameFn>(crypt32.get(), "CertGetNameStringW");

    // certName is not asked for: without it a signature can still be judged, and only the signer's
    // name stays empty.
    [[nodiscard]] bool CanVerify() const noexcept { return verify && provData && provSigner && provCert; }
};

TrustLibrary& Library()
{
    // Loaded by the first call and kept for later ones; the language lets only one thread run the
    // initialisation while others wait.
    static TrustLibrary library;
    return library;
}

// Goes from the state of a verification to its first signer and that signer's first certificate,
// the signer's own. `state` must still be open, since the pointers followed here belong to it. Any
// step that yields nothing gives an empty name.
std::wstring SignerName(const TrustLibrary& library, HANDLE state)
{
    CRYPT_PROVIDER_DATA* data = library.provData(state);
    CRYPT_PROVIDER_SGNR* signer = data ? library.provSigner(data, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* cert = signer ? library.provCert(signer, 0) : nullptr;
    if (!cert || !cert->pCert || !library.certName) {
        return {};
    }
    const DWORD size = library.certName(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    // The size counts the terminating zero, so 1 means an empty name.
    if (size <= 1) {
        return {};
    }
    std::wstring name(size, L'\0');
    library.certName(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), size);
    // Drops the terminator the function wrote: a name of four letters reports 5, fills five
    // characters and is cut back to 4.
    name.resize(size - 1);
    return name;
}

// One WinVerifyTrust call with its state closed again, whatever it answered.
TrustAnswer VerifyWith(const TrustLibrary& library, WINTRUST_DATA& data)
{
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // The caller hands over `data` zeroed but for the choice of file or catalog and its pointer;
    // what both kinds have in common is set here.
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // Keeps the check off the network: URLs are answered from the cache, and revocation is not
    // checked.
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL | WTD_REVOCATION_CHECK_NONE;
    TrustAnswer answer;
    // INVALID_HANDLE_VALUE in place of a window says that no user is there to be asked.
    answer.status = library.verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The signer is read whatever the status is, so an answer can name a signer although the
    // signature failed.
    if (data.hWVTStateData) {
        answer.signer = SignerName(library, data.hWVTStateData);
    }
    // The closing call frees the state and the certificates in it, so it must come after
    // SignerName, which copies the name out. Its own result is dropped; the answer keeps that of
    // the first call.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    library.verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return answer;
}

// Owns a catalog administrator context and remembers which pair of functions made it, so that
// HashOf hashes with the matching one. get() is null when no context could be had, and must be
// checked before HashOf is called. The library must outlive it.
class CatalogAdmin {
public:
    explicit CatalogAdmin(const TrustLibrary& library) : m_library(library)
    {
        GUID driverAction = DRIVER_ACTION_VERIFY;
        // The newer functions are taken only when both are there and the context is really made;
        // otherwise the older pair is tried.
        if (library.acquire2 && library.calcHash2 &&
            library.acquire2(&m_admin, &driverAction, L"SHA256", nullptr, 0)) {
            m_second = true;
        } else if (library.acquire && library.calcHash && !library.acquire(&m_admin, &driverAction, 0)) {
            m_admin = nullptr;
        }
    }
    ~CatalogAdmin()
    {
        if (m_admin && m_library.releaseContext) {
            m_library.releaseContext(m_admin, 0);
        }
    }
    // A copy would release the same context a second time.
    CatalogAdmin(const CatalogAdmin&) = delete;
    CatalogAdmin& operator=(const CatalogAdmin&) = delete;

    [[nodiscard]] HCatAdmin get() const noexcept { return m_admin; }

    [[nodiscard]] std::vector<BYTE> HashOf(HANDLE file) const
    {
        DWORD size = 0;
        // Room for more than is needed: a SHA-256 hash takes 32 bytes and a SHA-1 hash 20. The
        // call sets `size` to the real length, and the vector is cut to it.
        std::vector<BYTE> hash(64);
        size = static_cast<DWORD>(hash.size());
        const BOOL done = m_second ? m_library.calcHash2(m_admin, file, &size, hash.data(), 0)
                                   : m_library.calcHash(file, &size, hash.data(), 0);
        // An empty vector stands for failure; Catalog tests for it.
        if (!done || size > hash.size()) {
            return {};
        }
        hash.resize(size);
        return hash;
    }

private:
    const TrustLibrary& m_library;
    HCatAdmin m_admin = nullptr;
    bool m_second = false;
};

// Two capital digits a byte, the high half first: 0x3F becomes "3F". Catalog uses the text as the
// tag that names the file's entry in the catalog.
std::wstring HexOf(const std::vector<BYTE>& bytes)
{
    constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (const BYTE byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

class RealTrust final : public Trust {
public:
    TrustAnswer Embedded(const std::wstring& path) override
    {
        const TrustLibrary& library = Library();
        if (!library.CanVerify()) {
            // A default answer carries TRUST_E_NOSIGNATURE, so where the functions are missing a
            // file counts as unsigned, not as badly signed.
            return {};
        }
        // `data` only points to this structure, and this one to the characters of `path`; both
        // must last until VerifyWith returns.
        WINTRUST_FILE_INFO file{};
        file.cbStruct = sizeof(file);
        file.pcwszFilePath = path.c_str();
        WINTRUST_DATA data{};
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &file;
        return VerifyWith(library, data);
    }

    TrustAnswer Catalog(const std::wstring& path) override
    {
        const TrustLibrary& library = Library();
        if (!library.CanVerify() || !library.enumCatalog || !library.catalogInfo || !library.releaseCatalog) {
            return {};
        }
        // Declared before the file handle and so destroyed after it; the context stays open for
        // all that follows.
        const CatalogAdmin admin(library);
        // Sharing for writing lets the open succeed on a file that another process holds open for
        // writing.
        const UniqueKernelHandle file{::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    nullptr, OPEN_EXISTING, 0, nullptr)};
        if (!admin.get() || !file) {
            return {};
        }
        std::vector<BYTE> hash = admin.HashOf(file.get());
        if (hash.empty()) {
            return {};
        }
        // Asks for the first catalog that lists this hash; further ones are not tried. The context
        // it returns has to be given back, which is why no path below returns before
        // releaseCatalog.
        HCatInfo catalog =
            library.enumCatalog(admin.get(), hash.data(), static_cast<DWORD>(hash.size()), 0, nullptr);
        if (!catalog) {
            return {};
        }
        CatalogInfo info{};
        info.cbStruct = sizeof(info);
        TrustAnswer answer;
        // If the catalog's path cannot be read, `answer` keeps its default of no signature and the
        // catalog is still released.
        if (library.catalogInfo(catalog, &info, 0)) {
            // Needs a name of its own: `member` keeps a bare pointer to its characters while
            // VerifyWith runs.
            const std::wstring tag = HexOf(hash);
            WINTRUST_CATALOG_INFO member{};
            member.cbStruct = sizeof(member);
            member.pcwszCatalogFilePath = info.wszCatalogFile;
            member.pcwszMemberTag = tag.c_str();
            member.pcwszMemberFilePath = path.c_str();
            // The handle already open and the hash already calculated are passed on, so the check
            // concerns the same open file that was hashed.
            member.hMemberFile = file.get();
            member.pbCalculatedFileHash = hash.data();
            member.cbCalculatedFileHash = static_cast<DWORD>(hash.size());
            member.hCatAdmin = admin.get();
            WINTRUST_DATA data{};
            data.dwUnionChoice = WTD_CHOICE_CATALOG;
            data.pCatalog = &member;
            answer = VerifyWith(library, data);
        }
        // Must come while `admin` is alive, as the catalog context is released through it.
        library.releaseCatalog(admin.get(), catalog, 0);
        return answer;
    }
};

} // namespace

Trust& Trust::Real()
{
    // One object without state, made at the first call and shared by all callers.
    static RealTrust real;
    return real;
}

bool IsNoSignature(LONG status) noexcept
{
    // No signature, a kind of file that cannot be judged, or no provider for it. A signature that
    // fails, such as TRUST_E_BAD_DIGEST for a changed file, gives false, and so does
    // ERROR_SUCCESS.
    return status == TRUST_E_NOSIGNATURE || status == TRUST_E_SUBJECT_FORM_UNKNOWN ||
           status == TRUST_E_PROVIDER_UNKNOWN;
}

} // namespace win
