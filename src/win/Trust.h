// Authenticode at the platform edge: whether a file's own signature, or a signature of the
// system's catalogs over it, verifies, and who signed it. Wine has no catalogs and trusts any
// root, so the tests take this over where they need an answer Wine cannot give.
#pragma once

#include "win/Seam.h"

#include <windows.h>

#include <string>

namespace win {

struct TrustAnswer {
    LONG status = TRUST_E_NOSIGNATURE;  // WinVerifyTrust's answer; ERROR_SUCCESS when it verifies
    std::wstring signer;                // the signer certificate's name, where one was read
};

class Trust {
public:
    virtual ~Trust() = default;
    // The signature embedded in the file. No revocation is asked over the network; only URLs
    // already cached are retrieved.
    [[nodiscard]] virtual TrustAnswer Embedded(const std::wstring& path) = 0;
    // A signature of a system catalog that holds the file's hash; TRUST_E_NOSIGNATURE when no
    // catalog does, or the catalog functions cannot be had.
    [[nodiscard]] virtual TrustAnswer Catalog(const std::wstring& path) = 0;

    static Trust& Real();
};

using TrustSeam = Seam<Trust>;

// Whether the answer means "no signature to judge" rather than "a signature that fails".
[[nodiscard]] bool IsNoSignature(LONG status) noexcept;

} // namespace win
