// SPDX-License-Identifier: GPL-3.0-or-later

// The batch's crypt(3) hashes, checked against libxcrypt itself: each one
// verifies with its own password only, carries the method and cost asked
// for, and has a salt of its own, whatever the number of jobs.
#include "hash/crypt_library.h"
#include "hash/hash_batch.h"
#include "hash/job_pool.h"
#include "hash/memory_bound.h"

#include <gtest/gtest.h>

#include <crypt.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

using namespace keswold::hash;

namespace {

// What libxcrypt (linked here, not opened by the code under test) makes of
// `password` under the setting `hash` holds: the hash again when it is right.
bool verifies(const std::string& password, const std::string& hash) {
    // crypt_rn takes its method, cost and salt from the stored hash. The hash is valid only when
    // the result exists and matches it byte for byte; a null result counts as failure.
    crypt_data data{};
    const char* again = crypt_rn(password.c_str(), hash.c_str(), &data, sizeof data);
    return again && hash == again;
}

// The hash's setting without its salt: everything up to the last '$' of the
// setting libxcrypt makes for the same prefix and cost.
std::string paramsOf(const char* prefix, unsigned long cost) {
    // Fixed bytes instead of random ones make the setting repeatable. Only the part before the
    // salt is kept, so the salt's value does not matter.
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    const unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const char* made = crypt_gensalt_rn(prefix, cost, reinterpret_cast<const char*>(bytes),
                                        sizeof bytes, setting, sizeof setting);
    // If libxcrypt makes no setting, the text has no '$'. rfind then gives npos, npos + 1 wraps to
    // 0, and the result is an empty string.
    const std::string text = made ? made : "<no setting>";
    return text.substr(0, text.rfind('$') + 1);
}

// The first three are the seed-7 batch from the generator tests. The others add a blank, a quote,
// a backslash, bytes outside ASCII and a single letter.
const std::vector<std::string> kPasswords = {"xZpkUPWoBM", "aHZJHXvZxp", "vHMgusznVb",
                                             "a b\"c\\d",  "\xE9t\xE9",  "q"};

} // namespace

// Each hash must start with the expected method and cost, accept its own password, and refuse that
// password with an "x" added. It must also refuse the next password in the list, wrapping from the
// last to the first. A cost of 0 asks libxcrypt for its default: "$y$j9T$" for yescrypt and
// "$2b$12$" for bcrypt.
TEST(HashBatch, EachHashVerifiesWithItsPasswordOnlyUnderTheMethodAndCostAsked) {
    const CryptLibrary library;
    ASSERT_TRUE(library.loaded()) << library.error();
    struct Case {
        const char* method;
        unsigned long cost;
        const char* params; // a literal where the format is plain to read
    };
    const Case cases[] = {
        {.method = "yescrypt", .cost = 1, .params = nullptr},
        {.method = "yescrypt", .cost = 0, .params = "$y$j9T$"},
        {.method = "sha512crypt", .cost = 2000, .params = "$6$rounds=2000$"},
        {.method = "sha256crypt", .cost = 1000, .params = "$5$rounds=1000$"},
        {.method = "bcrypt", .cost = 4, .params = "$2b$04$"},
        {.method = "bcrypt", .cost = 0, .params = "$2b$12$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " cost " + std::to_string(c.cost));
        const auto method = methodNamed(c.method);
        ASSERT_TRUE(method);
        const HashedBatch batch =
            hashBatch(library, kPasswords, {.method = *method, .cost = c.cost, .jobs = 2});
        ASSERT_EQ(batch.error, "");
        ASSERT_EQ(batch.hashes.size(), kPasswords.size());
        const std::string params = c.params ? c.params : paramsOf(method->prefix, c.cost);
        for (std::size_t i = 0; i < kPasswords.size(); ++i) {
            EXPECT_TRUE(batch.hashes[i].starts_with(params)) << batch.hashes[i];
            EXPECT_TRUE(verifies(kPasswords[i], batch.hashes[i])) << i;
            EXPECT_FALSE(verifies(kPasswords[i] + "x", batch.hashes[i])) << i;
            EXPECT_FALSE(verifies(kPasswords[(i + 1) % kPasswords.size()], batch.hashes[i])) << i;
        }
    }
}

// "default" must resolve to the prefix that libxcrypt itself names as preferred.
TEST(HashBatch, DefaultIsWhatTheLibraryPrefers) {
    const CryptLibrary library;
    std::string error;
    const auto method = resolveMethod(library, "default", error);
    ASSERT_TRUE(method) << error;
    EXPECT_STREQ(method->prefix, crypt_preferred_method());
}

TEST(HashBatch, NoTwoSaltsAlikeAndTheOrderIsKeptWhateverTheJobs) {
    const CryptLibrary library;
    const auto method = methodNamed("sha256crypt");
    ASSERT_TRUE(method);
    // The same password throughout: only the salts tell the hashes apart.
    const std::vector<std::string> same(300, "one password");
    std::vector<std::string> ordered;
    for (int i = 0; i < 300; ++i)
        ordered.push_back("password " + std::to_string(i));
    // Seven jobs do not divide 300 evenly. Every hash i must still verify against password i, so
    // the results keep their input order however the work is split.
    for (const int jobs : {1, 2, 7}) {
        SCOPED_TRACE(jobs);
        const HashedBatch batch = hashBatch(library, same, {*method, 1000, jobs});
        ASSERT_EQ(batch.error, "");
        EXPECT_EQ(std::set<std::string>(batch.hashes.begin(), batch.hashes.end()).size(), 300u);
        const HashedBatch inOrder = hashBatch(library, ordered, {*method, 1000, jobs});
        ASSERT_EQ(inOrder.hashes.size(), 300u);
        for (std::size_t i = 0; i < ordered.size(); ++i)
            ASSERT_TRUE(verifies(ordered[i], inOrder.hashes[i])) << i;
    }
}

// bcrypt cannot take cost 99, so the batch gives no hashes and an error that names the method and
// the cost.
TEST(HashBatch, ACostOutsideTheLibrarysRangeIsToldNotHashed) {
    const CryptLibrary library;
    const HashedBatch batch =
        hashBatch(library, kPasswords, {.method = *methodNamed("bcrypt"), .cost = 99, .jobs = 2});
    EXPECT_TRUE(batch.hashes.empty());
    EXPECT_TRUE(batch.error.starts_with("cannot make a bcrypt salt with cost 99")) << batch.error;
}

// yescrypt's work takes 128 * r * N bytes, N and r as libxcrypt writes them
// into the setting: "$y$j", then log2(N) - 1 and r - 1 as one letter each of
// crypt's alphabet.
TEST(MemoryBound, EachJobTakesWhatLibxcryptsSettingAsksFor) {
    static constexpr std::string_view kAlphabet =
        "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const HashMethod yescrypt = *methodNamed("yescrypt");
    for (unsigned long cost = 0; cost <= yescrypt.mostCost; ++cost) {
        const std::string params = paramsOf("$y$", cost);
        ASSERT_EQ(params.substr(0, 4), "$y$j") << params;
        // Worked case, cost 0 ("$y$j9T$"): '9' is at index 11 of the alphabet, so N = 2^12 = 4096.
        // 'T' is at index 31, so r = 32. 128 × 32 × 4096 gives 16 MiB per job.
        const std::uint64_t n = std::uint64_t{1} << (kAlphabet.find(params[4]) + 1);
        const std::uint64_t r = kAlphabet.find(params[5]) + 1;
        EXPECT_EQ(memoryPerJob(yescrypt, cost), 128 * r * n) << cost << " " << params;
    }
    // Cost 11 takes exactly 1 GiB per job.
    EXPECT_EQ(memoryPerJob(yescrypt, 11), std::uint64_t{1} << 30);
    // Methods other than yescrypt count no memory per job.
    for (const char* light : {"bcrypt", "sha512crypt", "sha256crypt"})
        EXPECT_EQ(memoryPerJob(*methodNamed(light), 0), 0u) << light;
    EXPECT_GT(availableMemory().value_or(0), 0u);
}

// Jobs are capped by how many per-job amounts fit in the memory: 10 GiB + 5 holds 10 jobs of 1
// GiB. The result is never below 1, even when 0 jobs are asked for or too little memory is left.
// When the memory is unknown or the per-job amount is zero, the jobs asked for stand. Memory near
// the largest uint64_t must not overflow.
TEST(MemoryBound, TheJobsAreAsManyAsTheMemoryHoldsAndOneAtLeast) {
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    const struct {
        int jobs;
        std::uint64_t perJob;
        std::optional<std::uint64_t> available;
        int expected;
    } cases[] = {
        {.jobs = 64, .perJob = kGiB, .available = 10 * kGiB + 5, .expected = 10},
        {.jobs = 4, .perJob = kGiB, .available = 10 * kGiB, .expected = 4},
        {.jobs = 8, .perJob = kGiB, .available = kGiB / 2, .expected = 1},
        {.jobs = 8, .perJob = kGiB, .available = 0, .expected = 1},
        {.jobs = 8, .perJob = 0, .available = 1, .expected = 8},
        {.jobs = 8, .perJob = kGiB, .available = std::nullopt, .expected = 8},
        {.jobs = 0, .perJob = kGiB, .available = 4 * kGiB, .expected = 1},
        {.jobs = 1024, .perJob = 1 << 20, .available = ~std::uint64_t{0}, .expected = 1024},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jobsWithinMemory(c.jobs, c.perJob, c.available), c.expected)
            << c.jobs << " jobs of " << c.perJob << " in " << c.available.value_or(0);
}

// Over 1, 3 and 64 jobs, each of the 1000 pieces must run exactly once, and the last progress
// report must equal the piece count. byJob is indexed by the job number passed in, so that number
// must stay below jobs.
TEST(JobPool, EveryPieceOnceOnTheJobsAskedAndAFailureStopsTheHandingOut) {
    for (const int jobs : {1, 3, 64}) {
        SCOPED_TRACE(jobs);
        std::vector<std::atomic<int>> times(1000);
        std::vector<std::atomic<int>> byJob(static_cast<std::size_t>(jobs));
        std::size_t lastDone = 0;
        EXPECT_TRUE(runPieces(
            times.size(), jobs,
            [&](std::size_t piece, int job) {
                ++times[piece];
                ++byJob[static_cast<std::size_t>(job)];
                return true;
            },
            [&](std::size_t done) { lastDone = done; }));
        for (const auto& t : times)
            ASSERT_EQ(t, 1);
        EXPECT_EQ(lastDone, times.size());
    }
    std::atomic<int> started{0};
    // Piece 10 fails. With 100,000 pieces, fewer than 1000 having started shows that handing out
    // stops soon after a failure, and runPieces returns false.
    EXPECT_FALSE(runPieces(
        100000, 2,
        [&](std::size_t piece, int) {
            ++started;
            return piece != 10;
        },
        [](std::size_t) {}));
    EXPECT_LT(started, 1000);
}
