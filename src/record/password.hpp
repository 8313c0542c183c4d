#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace maze {

// Prepares the hashing library; call once at start-up. False if it cannot
// be used.
bool init_password_hashing();

// A salted Argon2id digest of password, in the library's text form
// ("$argon2id$..."); nothing if hashing fails (out of memory).
std::optional<std::string> password_digest(std::string_view password);

// Whether digest was made from password.
bool digest_matches(const std::string& digest, std::string_view password);

}  // namespace maze
