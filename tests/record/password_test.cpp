#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#endif

#include "record/password.hpp"

namespace maze {
namespace {

class PasswordCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(init_password_hashing()); }

    // A digest of "hush7" quick to check.
    static std::string quick_digest() { return password_digest("hush7", least_cost()).value_or(""); }
};

// A password that differs is told from one that is right, whatever errno
// held before.
TEST_F(PasswordCheck, TellsAMismatchFromACheckNotMade) {
    const std::string digest = quick_digest();
    ASSERT_EQ(digest.rfind("$argon2id$", 0), 0U) << digest;
    struct Case {
        const char* name;
        std::string digest;
        std::string password;
        DigestCheck::Verdict verdict;
    };
    // The digest with its hash's first or last byte changed: the last base64
    // character's top bit belongs to the hash's last byte.
    const auto changed_at = [&digest](std::size_t at) {
        static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string changed = digest;
        changed[at] = alphabet[alphabet.find(changed[at]) ^ 32U];
        return changed;
    };
    const std::vector<Case> cases{
        {"the right password", digest, "hush7", DigestCheck::Verdict::matches},
        {"its hash's first byte changed", changed_at(digest.rfind('$') + 1), "hush7", DigestCheck::Verdict::differs},
        {"its hash's last byte changed", changed_at(digest.size() - 1), "hush7", DigestCheck::Verdict::differs},
        {"a wrong one", digest, "hush8", DigestCheck::Verdict::differs},
        {"an empty one", digest, "", DigestCheck::Verdict::differs},
        {"a digest the library cannot read", "$argon2id$v=19$m=8,t=1,p=1$garbled", "hush7",
         DigestCheck::Verdict::differs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errno = EINVAL;  // left over from something else: must not pass for a mismatch
        const DigestCheck checked = check_digest(c.digest, c.password);
        EXPECT_EQ(checked.verdict, c.verdict);
        EXPECT_FALSE(checked.why) << checked.why.message();
    }
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// The bytes of address space the process has mapped.
std::size_t address_space_used() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A digest dearer than the memory at hand cannot be checked: that is said,
// with why, and is no mismatch (libsodium's own check of the whole digest
// would call it one).
TEST_F(PasswordCheck, OutOfMemoryIsNoMismatch) {
    std::string digest = quick_digest();
    const std::string least = "$m=8,t=1,";
    const std::size_t costs = digest.find(least);
    ASSERT_NE(costs, std::string::npos) << digest;
    digest.replace(costs, least.size(), "$m=1048576,t=4,");  // 1 GiB, libsodium's costliest preset

    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &was), 0);
    rlimit tight = was;
    tight.rlim_cur = address_space_used() + 256 * 1024 * 1024;
    if (was.rlim_cur != RLIM_INFINITY && was.rlim_cur < tight.rlim_cur) {
        GTEST_SKIP() << "the address space is limited already";
    }
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    const DigestCheck checked = check_digest(digest, "hush7");
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &was), 0);

    EXPECT_EQ(checked.verdict, DigestCheck::Verdict::unchecked);
    EXPECT_EQ(checked.why, std::errc::not_enough_memory) << checked.why.message();
}
#endif

}  // namespace
}  // namespace maze
