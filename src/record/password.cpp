#include "record/password.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <vector>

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

namespace {

// A digest in the form crypto_pwhash_str writes:
// "$argon2id$v=19$m=KIB,t=PASSES,p=1$SALT$HASH", salt and hash in base64.
struct DigestParts {
    unsigned long long kib = 0;
    unsigned long long passes = 0;
    std::array<unsigned char, crypto_pwhash_SALTBYTES> salt{};
    std::vector<unsigned char> hash;
};

std::optional<unsigned long long> number_in(std::string_view text) {
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool from_base64(std::string_view text, unsigned char* bytes, std::size_t most, std::size_t& length) {
    return sodium_base642bin(bytes, most, text.data(), text.size(), nullptr, &length, nullptr,
                             sodium_base64_VARIANT_ORIGINAL_NO_PADDING) == 0;
}

// The parts of digest when it is in that form; nothing for any other.
std::optional<DigestParts> libsodium_form(std::string_view digest) {
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const std::size_t dollar = digest.find('$', from);
        fields.push_back(digest.substr(from, dollar == std::string_view::npos ? dollar : dollar - from));
        if (dollar == std::string_view::npos) {
            break;
        }
        from = dollar + 1;
    }
    if (fields.size() != 6 || !fields[0].empty() || fields[1] != "argon2id" || fields[2] != "v=19") {
        return std::nullopt;
    }
    const std::string_view costs = fields[3];
    const std::size_t t_at = costs.find(",t=");
    const std::size_t p_at = costs.find(",p=");
    if (!costs.starts_with("m=") || t_at == std::string_view::npos || p_at == std::string_view::npos || p_at < t_at ||
        costs.substr(p_at + 3) != "1") {
        return std::nullopt;
    }
    const auto kib = number_in(costs.substr(2, t_at - 2));
    const auto passes = number_in(costs.substr(t_at + 3, p_at - t_at - 3));
    DigestParts parts;
    std::size_t salt_length = 0;
    std::size_t hash_length = 0;
    parts.hash.resize(fields[5].size());
    if (!kib || !passes || !from_base64(fields[4], parts.salt.data(), parts.salt.size() + 1, salt_length) ||
        salt_length != parts.salt.size() ||
        !from_base64(fields[5], parts.hash.data(), parts.hash.size(), hash_length) ||
        hash_length < crypto_pwhash_BYTES_MIN) {
        return std::nullopt;
    }
    parts.kib = *kib;
    parts.passes = *passes;
    parts.hash.resize(hash_length);
    return parts;
}

}  // namespace

DigestCheck check_digest(const std::string& digest, std::string_view password) {
    const std::optional<DigestParts> parts = libsodium_form(digest);
    if (!parts) {
        // A digest of another form (more lanes, another salt's size) can only
        // be checked whole, and the library fails alike for a password that
        // differs and a check it could not make: both read as a mismatch.
        return {crypto_pwhash_str_verify(digest.c_str(), password.data(), password.size()) == 0
                    ? DigestCheck::Verdict::matches
                    : DigestCheck::Verdict::differs,
                {}};
    }
    // Computed again here, where a check that could not be made (out of
    // memory) fails with why, rather than as a mismatch.
    std::vector<unsigned char> computed(parts->hash.size());
    errno = 0;
    if (crypto_pwhash(computed.data(), computed.size(), password.data(), password.size(), parts->salt.data(),
                      parts->passes, parts->kib * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        const int error = errno;
        return {DigestCheck::Verdict::unchecked,
                error == 0 ? std::error_code() : std::error_code(error, std::generic_category())};
    }
    const bool same = sodium_memcmp(computed.data(), parts->hash.data(), computed.size()) == 0;
    sodium_memzero(computed.data(), computed.size());
    return {same ? DigestCheck::Verdict::matches : DigestCheck::Verdict::differs, {}};
}

}  // namespace maze
