// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/batch.h"

#include "random/draw_source.h"
#include "support/stats.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <stdexcept>

#include <sched.h>

using namespace keswold;

namespace {

std::vector<std::string> seededBatch(int count, int length, const AllowedCodes& allowed,
                                     std::string_view seed = "42") {
    DrawSource source(DrawSource::seedKey(seed));
    return makeBatch(count, length, allowed, source);
}

// The batch as one core makes it, written here from the keystream's blocks in
// their order and a plain lookup of each byte: what a batch made on several
// cores, by any filter method, must give byte for byte. `blocksUsed` is how
// many blocks it took.
std::vector<std::string> referenceBatch(int count, int length, const AllowedCodes& allowed,
                                        std::string_view seed, std::size_t& blocksUsed) {
    DrawSource source(DrawSource::seedKey(seed));
    std::vector<std::string> passwords(static_cast<std::size_t>(count));
    std::size_t done = 0; // characters
    const std::size_t total = passwords.size() * static_cast<std::size_t>(length);
    for (blocksUsed = 0; done < total; ++blocksUsed)
        for (const unsigned char byte : source.nextBlock())
            if (byte != DrawSource::kRedraw && allowed[byte] && done < total)
                passwords[done++ / static_cast<std::size_t>(length)].push_back(
                    static_cast<char>(byte));
    return passwords;
}

std::string hexDigest(const std::vector<std::string>& passwords) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 32);
    for (const std::string& password : passwords)
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(password.data()),
                                  password.size());
    unsigned char digest[32];
    crypto_generichash_final(&state, digest, sizeof digest);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

} // namespace

TEST(Batch, OnlyAllowedCodesAppearAndAllEquallyOften) {
    const struct {
        const char* what;
        AllowedCodes allowed;
    } choices[] = {
        {"upper and lower", allowedCodes({.upper = true, .lower = true})},
        {"numeric", allowedCodes({.numeric = true})},
        {"symbols", allowedCodes({.symbols = true})},
        {"extended", allowedCodes({.extended = true})},
        {"every class", allowedCodes({true, true, true, true, true})},
        {"every code", everyCode()},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.what);
        const auto batch = seededBatch(2000, 99, choice.allowed);
        ASSERT_EQ(batch.size(), 2000u);
        std::array<std::uint64_t, 256> counts{};
        for (const std::string& password : batch) {
            ASSERT_EQ(password.size(), 99u);
            for (const char c : password)
                ++counts[static_cast<unsigned char>(c)];
        }
        EXPECT_EQ(counts[255], 0u) << "code 255 is never drawn";
        AllowedCodes reachable = choice.allowed;
        reachable[255] = false;
        int cells = 0;
        for (int code = 0; code < 256; ++code) {
            if (!reachable[code]) {
                EXPECT_EQ(counts[code], 0u) << code;
            }
            cells += reachable[code];
        }
        EXPECT_LT(chiSquare(counts, reachable), chiSquareOneInAMillion(cells - 1));
    }
}

TEST(Batch, CountsAndLengthsOutsideTheUsualRange) {
    const AllowedCodes letters = allowedCodes({.upper = true});
    EXPECT_TRUE(seededBatch(0, 10, letters).empty());
    EXPECT_TRUE(seededBatch(-5, 10, letters).empty());
    EXPECT_EQ(seededBatch(4, 0, letters), std::vector<std::string>(4));
    EXPECT_EQ(seededBatch(4, -3, letters), std::vector<std::string>(4));
    EXPECT_EQ(seededBatch(32767, 1, letters).size(), 32767u);
}

TEST(Batch, RefusesWhenNoCodeCanBeDrawn) {
    AllowedCodes only255{};
    only255[255] = true;
    EXPECT_THROW(seededBatch(1, 1, AllowedCodes{}), std::invalid_argument);
    EXPECT_THROW(seededBatch(1, 1, only255), std::invalid_argument);
    EXPECT_NO_THROW(seededBatch(1, 0, AllowedCodes{}));
}

TEST(Batch, SameSeedSameBatch) {
    const AllowedCodes allowed = allowedCodes({.lower = true, .numeric = true});
    EXPECT_EQ(seededBatch(100, 20, allowed, "9"), seededBatch(100, 20, allowed, "9"));
    EXPECT_NE(seededBatch(100, 20, allowed, "9"), seededBatch(100, 20, allowed, "10"));
}

TEST(Batch, PinnedBatchForOneSeed) {
    // A change to the draws changes this batch: say why when it does.
    EXPECT_EQ(seededBatch(3, 10, allowedCodes({.upper = true, .lower = true}), "7"),
              (std::vector<std::string>{"xZpkUPWoBM", "aHZJHXvZxp", "vHMgusznVb"}));
}

TEST(Batch, LargeBatchesAreTheKeystreamsCodesInOrder) {
    const AllowedCodes alphanumeric = allowedCodes({.upper = true, .lower = true, .numeric = true});
    const struct {
        const char* what;
        AllowedCodes allowed;
        int count;
        int length;
    } cases[] = {
        {"one short password", alphanumeric, 1, 8},
        {"about one block's codes", alphanumeric, 40, 99},
        {"a few blocks", alphanumeric, 200, 99},
        {"some dozens of blocks", alphanumeric, 2000, 99},
        {"the largest batch of letters and digits", alphanumeric, 32000, 99},
        {"digits: a thousand blocks, most bytes refused", allowedCodes({.numeric = true}), 32000,
         20},
        {"every code: few bytes refused", everyCode(), 32000, 99},
        {"one character each", allowedCodes({.upper = true}), 32767, 1},
    };
    // On every processor the process may use, then confined to one, where
    // even the largest batch is made a piece of a block at a time.
    cpu_set_t every;
    ASSERT_EQ(sched_getaffinity(0, sizeof every, &every), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &every)) {
            CPU_SET(cpu, &one);
            break;
        }
    for (const cpu_set_t* allowed : {&every, &one}) {
        ASSERT_EQ(sched_setaffinity(0, sizeof *allowed, allowed), 0);
        SCOPED_TRACE(allowed == &one ? "one processor" : "every processor");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::size_t blocksUsed = 0;
            const auto expected = referenceBatch(c.count, c.length, c.allowed, "7", blocksUsed);
            DrawSource source(DrawSource::seedKey("7"));
            EXPECT_EQ(makeBatch(c.count, c.length, c.allowed, source), expected);
            // The stream goes on where one core would have left it.
            DrawSource oneCore(DrawSource::seedKey("7"));
            for (std::size_t i = 0; i < blocksUsed; ++i)
                oneCore.nextBlock();
            const auto next = source.nextBlock();
            const auto expectedNext = oneCore.nextBlock();
            EXPECT_TRUE(std::equal(next.begin(), next.end(), expectedNext.begin()));
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof every, &every), 0);
    // And the reference itself stays what it has always been.
    std::size_t blocksUsed = 0;
    EXPECT_EQ(hexDigest(referenceBatch(32000, 99, alphanumeric, "7", blocksUsed)),
              "23cb43cfe0d200fac0946eed632414a8c27dac052e635d721dc06895f2e63a6f");
    EXPECT_EQ(blocksUsed, 799u);
}
