// Who signed a row's program, and whether that holds: the verdict the "Publisher" column shows
// and the reports' "Signer" and "Signature status" carry.
#pragma once

#include <string>

namespace entries {

enum class PublisherState {
    NotAsked,  // nothing was asked: the column stays empty (a listing without --verify)
    Checking,  // asked, the answer not in yet
    None,      // no program to judge (not found, not looked at, nothing named)
    Signed,    // its signature, or a catalog's, verifies
    Unsigned,  // neither an embedded signature nor a catalog
    NotValid,  // a signature that fails: changed, untrusted, expired...
};

struct Publisher {
    PublisherState state = PublisherState::NotAsked;
    std::wstring signer;  // Signed, and NotValid where the signature named one
    std::wstring detail;  // Unsigned: the version resource's CompanyName; NotValid: the reason

    friend bool operator==(const Publisher&, const Publisher&) = default;
};

// The verdict for one program file (a full path; empty when there is none to judge).
[[nodiscard]] Publisher VerifyPublisher(const std::wstring& program);

// "✓ <signer>", "Unsigned: <company>", "Signature not valid: <reason>", "Checking…" or empty.
[[nodiscard]] std::wstring PublisherText(const Publisher& publisher);
// The reports' two cells: the signer's name, and "Valid", "Unsigned", "Not valid: <reason>".
[[nodiscard]] std::wstring SignerText(const Publisher& publisher);
[[nodiscard]] std::wstring SignatureStatusText(const Publisher& publisher);

// Words for a failing WinVerifyTrust answer, as "Signature not valid: <reason>" ends.
[[nodiscard]] std::wstring TrustFailureReason(long status);

} // namespace entries
