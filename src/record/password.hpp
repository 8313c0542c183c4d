#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// Whether digest was made from password.
bool digest_matches(const std::string& digest, std::string_view password);

}  // namespace maze
