// The verdict: the embedded signature first, a catalog's when the file has none, and the
// version resource's claim when neither vouches for the file.
#include "entries/Publisher.h"

#include "folders/FileVersionInfo.h"
#include "win/Format.h"
#include "win/Trust.h"

#include <array>

namespace entries {

namespace {

// Turns a program's path into a Publisher value, and that value into the words shown for it.
// VerifyPublisher asks the trust seam and passes the answer to FromAnswer, or falls back to
// Unsigned; both fill in the state with its signer or detail. The text functions work from that
// value alone and do not go back to the file.
struct Reason {
    LONG status;
    const wchar_t* words;
};

// The size is written out: a row too many does not compile, while a size too large leaves rows of
// status 0 with null words.
constexpr std::array<Reason, 11> kReasons{{
    {TRUST_E_BAD_DIGEST, L"the file was changed after it was signed"},
    {CERT_E_UNTRUSTEDROOT, L"its root certificate is not trusted"},
    {CERT_E_UNTRUSTEDTESTROOT, L"its root certificate is a test root"},
    {CERT_E_CHAINING, L"no chain to a trusted root"},
    {CERT_E_EXPIRED, L"a certificate has expired"},
    {CERT_E_REVOKED, L"a certificate was revoked"},
    {TRUST_E_EXPLICIT_DISTRUST, L"its signer is distrusted"},
    {TRUST_E_NO_SIGNER_CERT, L"no signer certificate"},
    {TRUST_E_CERT_SIGNATURE, L"a certificate's signature does not verify"},
    {CERT_E_WRONG_USAGE, L"the certificate is not for signing code"},
    {TRUST_E_SYSTEM_ERROR, L"the system could not check it"},
}};

// The company name is only the file's own claim, so it goes into detail and signer stays empty.
Publisher Unsigned(const std::wstring& program)
{
    folders::VersionStrings version;
    folders::ReadVersionStrings(program.c_str(), version);
    return {PublisherState::Unsigned, {}, version[folders::kCompanyName]};
}

Publisher FromAnswer(const win::TrustAnswer& answer)
{
    if (answer.status == ERROR_SUCCESS) {
        return {PublisherState::Signed, answer.signer, {}};
    }
    return {PublisherState::NotValid, answer.signer, TrustFailureReason(answer.status)};
}

} // namespace

Publisher VerifyPublisher(const std::wstring& program)
{
    if (program.empty()) {
        return {PublisherState::None, {}, {}};
    }
    win::Trust& trust = win::TrustSeam::Get();
    const win::TrustAnswer embedded = trust.Embedded(program);
    // Only the absence of a signature leads on to the catalog. An embedded answer of
    // TRUST_E_BAD_DIGEST ends here as NotValid, whatever a catalog might say.
    if (!win::IsNoSignature(embedded.status)) {
        return FromAnswer(embedded);
    }
    const win::TrustAnswer catalog = trust.Catalog(program);
    if (!win::IsNoSignature(catalog.status)) {
        return FromAnswer(catalog);
    }
    return Unsigned(program);
}

std::wstring TrustFailureReason(long status)
{
    for (const Reason& reason : kReasons) {
        if (reason.status == status) {
            return reason.words;
        }
    }
    // A status outside the table still gets a text: 5 becomes "error 0x00000005". The cast matches
    // %X, as failure codes are negative when held in a long.
    return win::Format(L"error 0x%08X", static_cast<unsigned long>(status));
}

std::wstring PublisherText(const Publisher& publisher)
{
    switch (publisher.state) {
    case PublisherState::Checking:
        return L"Checking\u2026";
    case PublisherState::Signed:
        return L"\u2713 " + publisher.signer;
    case PublisherState::Unsigned:
        return publisher.detail.empty() ? L"Unsigned" : L"Unsigned: " + publisher.detail;
    case PublisherState::NotValid:
        return L"Signature not valid: " + publisher.detail;
    // NotAsked and None both come here and leave the cell empty.
    default:
        return {};
    }
}

std::wstring SignerText(const Publisher& publisher)
{
    // A NotValid signer is named too, so this cell proves nothing without the status beside it.
    return publisher.state == PublisherState::Signed || publisher.state == PublisherState::NotValid
               ? publisher.signer
               : std::wstring();
}

std::wstring SignatureStatusText(const Publisher& publisher)
{
    switch (publisher.state) {
    case PublisherState::Checking:
        return L"Checking";
    case PublisherState::Signed:
        return L"Valid";
    case PublisherState::Unsigned:
        return L"Unsigned";
    case PublisherState::NotValid:
        return L"Not valid: " + publisher.detail;
    default:
        return {};
    }
}

} // namespace entries
