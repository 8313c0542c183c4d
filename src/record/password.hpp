#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace maze {

// Prepares the hashing library; call once at start-up. False if it cannot
// be used.
bool init_password_hashing();

// How much work and memory one digest takes.
struct HashCost {
    unsigned long long operations = 0;
    std::size_t memory = 0;  // bytes
};

// The library's setting for interactive logins: what records use.
HashCost interactive_cost();
// The least the library accepts: for fuzzing only, where thousands of saves
// run a second.
HashCost least_cost();

// A salted Argon2id digest of password, in the library's text form
// ("$argon2id$..."); nothing if hashing fails (out of memory).
std::optional<std::string> password_digest(std::string_view password, HashCost cost = interactive_cost());

// What checking a password against a digest found.
struct DigestCheck {
    enum class Verdict { matches, differs, unchecked } verdict = Verdict::unchecked;
    // Why the check could not be made (out of memory, say), when unchecked;
    // empty where the library gave no reason.
    std::error_code why;
};

// Checks whether digest was made from password. Computing the digest again
// may fail (it takes as much memory as the digest says): for a digest in the
// form password_digest writes, the check then tells why and says nothing of
// the password; for another, the library reads a failure as a mismatch.
DigestCheck check_digest(const std::string& digest, std::string_view password);

}  // namespace maze
