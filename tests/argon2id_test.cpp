// SPDX-License-Identifier: GPL-3.0-or-later

// Argon2id strings of a batch: each verifies with libsodium's own check and is
// recomputed, salt and parameters read from the string, by the reference
// implementation's argon2 program; the jobs fit in the memory there is; and
// keswold-cli --hash argon2id run as a program, its bounds told as usage errors.
#include "hash/argon2id.h"
#include "hash/memory_bound.h"

#include "support/child_process.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace keswold::hash;
using namespace keswold::testing;

namespace {

const std::vector<std::string> kPasswords = {"xZpkUPWoBM", "aHZJHXvZxp", "a b\"c\\d'$(x)",
                                             "\xE9t\xE9",  "q",          "vHMgusznVb",
                                             "tTtTtTtTtT", "OoOoOoOoOo"};

bool sodiumVerifies(const std::string& password, const std::string& hash) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// The string's fields between '$': "", "argon2id", "v=19", "m=..,t=..,p=1", salt, hash.
std::vector<std::string> fieldsOf(const std::string& hash) {
    std::vector<std::string> fields;
    std::istringstream in(hash);
    for (std::string field; std::getline(in, field, '$');)
        fields.push_back(field);
    return fields;
}

// The salt's bytes: the PHC string holds them as base64 without padding.
std::string saltBytes(const std::string& encoded) {
    std::string bytes(encoded.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                          encoded.c_str(), encoded.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
        return {};
    bytes.resize(length);
    return bytes;
}

// What the argon2 program makes of `password` under the salt and parameters
// of `hash`, as an encoded string; nullopt when the salt holds a NUL, which
// no argument can carry.
std::optional<std::string> recomputed(const std::string& password, const std::string& hash) {
    const std::vector<std::string> fields = fieldsOf(hash);
    unsigned long memory = 0;
    unsigned long passes = 0;
    unsigned long lanes = 0;
    if (fields.size() != 6 ||
        std::sscanf(fields[3].c_str(), "m=%lu,t=%lu,p=%lu", &memory, &passes, &lanes) != 3)
        return "<not a PHC string>";
    const std::string salt = saltBytes(fields[4]);
    if (salt.find('\0') != std::string::npos)
        return std::nullopt;
    const ProgramRun run = runProgram(
        "/bin/sh",
        {"-c", "printf %s \"$1\" | argon2 \"$2\" -id -t \"$3\" -k \"$4\" -p \"$5\" -e", "sh",
         password, salt, std::to_string(passes), std::to_string(memory), std::to_string(lanes)});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out.substr(0, run.out.find('\n'));
}

} // namespace

TEST(Argon2id, EachStringVerifiesAndTheReferenceProgramRecomputesIt) {
    if (runProgram("/bin/sh", {"-c", "command -v argon2"}).status != 0)
        GTEST_SKIP() << "the argon2 program is missing (install argon2)";
    const HashedBatch batch = argon2idBatch(kPasswords, {.passes = 1, .mebibytes = 8, .jobs = 2});
    ASSERT_EQ(batch.error, "");
    ASSERT_EQ(batch.hashes.size(), kPasswords.size());
    std::set<std::string> salts;
    int recomputedCount = 0;
    for (std::size_t i = 0; i < kPasswords.size(); ++i) {
        const std::string& hash = batch.hashes[i];
        SCOPED_TRACE(hash);
        EXPECT_TRUE(hash.starts_with("$argon2id$v=19$m=8192,t=1,p=1$"));
        EXPECT_TRUE(sodiumVerifies(kPasswords[i], hash));
        EXPECT_FALSE(sodiumVerifies(kPasswords[i] + "x", hash));
        EXPECT_FALSE(sodiumVerifies(kPasswords[(i + 1) % kPasswords.size()], hash));
        salts.insert(fieldsOf(hash).at(4));
        // A 16-byte salt holds a NUL once in 16: all eight do so less than
        // once in a billion runs.
        if (const auto again = recomputed(kPasswords[i], hash)) {
            EXPECT_EQ(*again, hash);
            ++recomputedCount;
        }
    }
    EXPECT_EQ(salts.size(), kPasswords.size());
    EXPECT_GT(recomputedCount, 0);
}

TEST(Argon2id, DefaultsAreLibsodiumsInteractiveLimits) {
    const HashedBatch batch = argon2idBatch({"xZpkUPWoBM"}, {});
    ASSERT_EQ(batch.error, "");
    EXPECT_TRUE(batch.hashes.at(0).starts_with("$argon2id$v=19$m=65536,t=2,p=1$"))
        << batch.hashes[0];
    EXPECT_EQ(argon2BytesPerJob({}), 64u << 20);
    EXPECT_EQ(argon2BytesPerJob({.mebibytes = 8}), 8u << 20);
}

TEST(MemoryBound, TheJobsFitInTheMemoryAvailable) {
    EXPECT_EQ(availableBytes("MemTotal:       16000000 kB\nMemFree:  100 kB\n"
                             "MemAvailable:    2048 kB\nBuffers: 1 kB\n"),
              2048u * 1024);
    EXPECT_EQ(availableBytes("MemTotal: 16000000 kB\n"), std::nullopt);
    EXPECT_EQ(availableBytes("MemAvailable: lots\n"), std::nullopt);
    EXPECT_EQ(availableBytes("XMemAvailable: 12 kB\n"), std::nullopt);
    EXPECT_TRUE(availableMemory().has_value()); // Linux has had it since 3.14
    constexpr std::size_t kMiB = 1 << 20;
    struct Case {
        int jobs;
        std::size_t each;
        std::optional<std::size_t> available;
        int fit;
    };
    const Case cases[] = {
        {.jobs = 8, .each = 64 * kMiB, .available = 1024 * kMiB, .fit = 8},
        {.jobs = 8, .each = 64 * kMiB, .available = 200 * kMiB, .fit = 3},
        {.jobs = 8, .each = 64 * kMiB, .available = 10 * kMiB, .fit = 1},
        {.jobs = 8, .each = 64 * kMiB, .available = std::nullopt, .fit = 8},
        {.jobs = 2, .each = 0, .available = 0, .fit = 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jobsWithinMemory(c.jobs, c.each, c.available), c.fit)
            << c.jobs << " jobs of " << c.each << " bytes";
}

TEST(Argon2id, KeswoldCliWritesTheStringsBesideThePasswords) {
    const ScratchFolder folder("keswold-argon2id");
    const std::string out = (folder.path() / "out.csv").string();
    const ProgramRun run =
        runProgram(KESWOLD_CLI, {"--hash", "argon2id", "--hash-cost", "1", "--hash-memory", "8",
                                 "--format", "csv", "-n", "5", "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream rows(readWholeFile(out));
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "password,hash");
    int count = 0;
    // Letters only: the password is all before the comma, the hash quoted after.
    for (; std::getline(rows, row); ++count) {
        const std::string password = row.substr(0, row.find(','));
        const std::string hash = row.substr(password.size() + 2, row.size() - password.size() - 3);
        EXPECT_TRUE(hash.starts_with("$argon2id$v=19$m=8192,t=1,p=1$")) << row;
        EXPECT_TRUE(sodiumVerifies(password, hash)) << row;
    }
    EXPECT_EQ(count, 5);
}

TEST(Argon2id, MoreMemoryThanTheSystemHasIsToldAndNothingWritten) {
    const ScratchFolder folder("keswold-argon2id");
    const std::string out = (folder.path() / "out.csv").string();
    const auto available = availableMemory();
    if (!available || *available >= argon2MostMebibytes() << 20)
        GTEST_SKIP() << "this machine has the most memory argon2id can take";
    const ProgramRun run = runProgram(KESWOLD_CLI, {"--hash", "argon2id", "--hash-memory",
                                                    std::to_string(argon2MostMebibytes()),
                                                    "--format", "csv", "-o", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("needs more memory than the system has available"), std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}
