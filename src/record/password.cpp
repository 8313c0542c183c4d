#include "record/password.hpp"

#include <array>

#include <sodium.h>

namespace maze {

bool init_password_hashing() {
    return sodium_init() >= 0;
}

HashCost interactive_cost() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost least_cost() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

std::optional<std::string> password_digest(std::string_view password, HashCost cost) {
    std::array<char, crypto_pwhash_STRBYTES> digest{};
    if (crypto_pwhash_str(digest.data(), password.data(), password.size(), cost.operations, cost.memory) != 0) {
        return std::nullopt;
    }
    return std::string(digest.data());
}

bool digest_matches(const std::string& digest, std::string_view password) {
    return crypto_pwhash_str_verify(digest.c_str(), password.data(), password.size()) == 0;
}

}  // namespace maze
