// SPDX-License-Identifier: GPL-3.0-or-later

// How long the largest batch takes for each kind of character choice, with
// the filter limited to each method in turn as on a processor that has no
// faster one, beside the time to make the keystream it consumes, which is
// the floor for a generator that spends one keystream byte per draw.
#include "generator/batch.h"
#include "generator/char_classes.h"
#include "generator/code_filter.h"
#include "generator/password_space.h"
#include "generator/policy_batch.h"
#include "random/draw_source.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

using namespace keswold;

namespace {

constexpr int kCount = 32000;
constexpr int kLength = 99;

struct Choice {
    const char* name;
    AllowedCodes allowed;
};

// Each draw keeps its byte with probability k/256 (k allowed codes, 255
// never), so a batch consumes count * length * 256 / k keystream bytes on
// average, rounded up here to the whole blocks that the generator takes.
std::size_t keystreamBytes(const AllowedCodes& allowed) {
    const auto k = static_cast<std::size_t>(
        std::count(allowed.begin(), allowed.begin() + DrawSource::kRedraw, true));
    const std::size_t draws = std::size_t{kCount} * kLength * 256 / k;
    const std::size_t blocks = (draws + DrawSource::kBlockSize - 1) / DrawSource::kBlockSize;
    return blocks * DrawSource::kBlockSize;
}

void batch(benchmark::State& state, const AllowedCodes& allowed, CodeFilter::Method highest) {
    if (!CodeFilter::runsHere(highest)) {
        state.SkipWithError("this processor does not have the method");
        return;
    }
    const CodeFilter::Method before = CodeFilter::methodLimit();
    CodeFilter::setMethodLimit(highest);
    for (auto _ : state) {
        DrawSource source(DrawSource::systemKey());
        auto passwords = makeBatch(kCount, kLength, allowed, source);
        benchmark::DoNotOptimize(passwords.data());
    }
    CodeFilter::setMethodLimit(before);
    state.SetItemsProcessed(state.iterations() * kCount);
}

void keystream(benchmark::State& state, const AllowedCodes& allowed) {
    const std::size_t bytes = keystreamBytes(allowed);
    for (auto _ : state) {
        DrawSource source(DrawSource::systemKey());
        for (std::size_t made = 0; made < bytes;) {
            const auto block = source.nextBlock();
            benchmark::DoNotOptimize(block.data());
            made += block.size();
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The largest batch of short passwords from every class, plain and under the
// tightest rule: five characters, one of each class, which about one
// password in 185 of the plain batch holds. The rule may cost at most twice
// the plain batch.
constexpr int kPolicyCount = 32767;
constexpr int kPolicyLength = 5;
const ClassChoice kEveryClass{true, true, true, true, true};

void plainShort(benchmark::State& state) {
    const AllowedCodes allowed = allowedCodes(kEveryClass);
    for (auto _ : state) {
        DrawSource source(DrawSource::systemKey());
        auto passwords = makeBatch(kPolicyCount, kPolicyLength, allowed, source);
        benchmark::DoNotOptimize(passwords.data());
    }
    state.SetItemsProcessed(state.iterations() * kPolicyCount);
}

void eachClassShort(benchmark::State& state, std::optional<PolicyDrawMethod> method) {
    const PasswordSpace space(kEveryClass, false, Policy{.eachClass = true});
    for (auto _ : state) {
        DrawSource source(DrawSource::systemKey());
        auto passwords = method
                             ? makePolicyBatch(kPolicyCount, kPolicyLength, space, source, *method)
                             : makePolicyBatch(kPolicyCount, kPolicyLength, space, source);
        benchmark::DoNotOptimize(passwords.data());
    }
    state.SetItemsProcessed(state.iterations() * kPolicyCount);
}

// Shape rules. The worst draws allowed, for the largest batch: two codes,
// none twice in a row, so that 2 passwords of 7 characters in 2^7 hold the
// rule, drawn a character at a time; and the same with each class, so that
// whole passwords are drawn, 2 of 2^7 - 2. The
// worst count: every class at least once, runs and sequences of up to 30,
// about as many states as the limit lets a count take on. And a rule set
// as a database might ask for it.
void shapeWorstDraw(benchmark::State& state, bool eachClass) {
    Policy policy{.eachClass = eachClass, .permitted = {}, .shape = {.maxRepeat = 1}};
    policy.permitted['A'] = policy.permitted['0'] = true;
    const PasswordSpace space({.upper = true, .numeric = true}, false, policy);
    for (auto _ : state) {
        DrawSource source(DrawSource::systemKey());
        auto passwords = makePolicyBatch(kPolicyCount, 7, space, source);
        benchmark::DoNotOptimize(passwords.data());
    }
    state.SetItemsProcessed(state.iterations() * kPolicyCount);
}

void shapeWorstCount(benchmark::State& state) {
    for (auto _ : state) {
        const PasswordSpace space(
            kEveryClass, false,
            Policy{.eachClass = true, .shape = {.maxRepeat = 30, .noSequence = 30}});
        benchmark::DoNotOptimize(space.count(99));
    }
}

void shapeDatabase(benchmark::State& state) {
    const PasswordSpace space(
        {.upper = true, .lower = true, .numeric = true}, false,
        Policy{.eachClass = true,
               .shape = {.maxRepeat = 1, .noSequence = 3, .firstClasses = 0b11}});
    for (auto _ : state) {
        DrawSource source(DrawSource::systemKey());
        auto passwords = makePolicyBatch(kPolicyCount, 16, space, source);
        benchmark::DoNotOptimize(passwords.data());
    }
    state.SetItemsProcessed(state.iterations() * kPolicyCount);
}

// One block of keystream through the filter alone, by each method, to show
// what the vector tests buy where the processor lacks the fastest one.
void filter(benchmark::State& state, const AllowedCodes& allowed, CodeFilter::Method method) {
    AllowedCodes accept = allowed;
    accept[DrawSource::kRedraw] = false;
    const CodeFilter filter(accept, method);
    if (filter.method() != method) {
        state.SkipWithError("this processor or this choice does not suit the method");
        return;
    }
    DrawSource source(DrawSource::systemKey());
    const auto block = source.nextBlock();
    std::string kept(block.size() + CodeFilter::kSlack, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.keep(block, kept.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}

} // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Each iteration frees its batch. In the window the freed memory stays
    // in the heap for the next batch, as other allocations sit above it;
    // here glibc would sometimes hand it back to the system, and the next
    // batch would pay a page fault for each of its ~1100 pages, which on a
    // virtual machine can cost more than making the batch. So the heap is
    // kept, and the batch's 1 MB of string headers is taken from it too.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    const Choice choices[] = {
        {"Numeric", allowedCodes({.numeric = true})},
        {"UpperLower", allowedCodes({.upper = true, .lower = true})},
        {"AllClasses", allowedCodes({true, true, true, true, true})},
        {"UseAll", everyCode()},
    };
    const CodeFilter::Method methods[] = {CodeFilter::Method::Table, CodeFilter::Method::Neon,
                                          CodeFilter::Method::Sse2,  CodeFilter::Method::Ssse3,
                                          CodeFilter::Method::Avx2,  CodeFilter::Method::Avx512};
    benchmark::Initialize(&argc, argv);
    keswold::bench::RatioReporter reporter;
    for (const Choice& choice : choices) {
        const std::string name = choice.name;
        for (const CodeFilter::Method method : methods) {
            const std::string batchName =
                "Batch/" + name + "/" + std::string(CodeFilter::methodName(method));
            benchmark::RegisterBenchmark(batchName.c_str(), batch, choice.allowed, method)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            reporter.addRatio(batchName, "Keystream/" + name);
        }
        benchmark::RegisterBenchmark(("Keystream/" + name).c_str(), keystream, choice.allowed)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("Policy/Plain", plainShort)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Policy/EachClass", eachClassShort, std::nullopt)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Whole-password rejection here, to show what the exact counts save.
    benchmark::RegisterBenchmark("Policy/EachClassByRejection", eachClassShort,
                                 PolicyDrawMethod::Rejection)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    reporter.addRatio("Policy/EachClass", "Policy/Plain");
    reporter.addRatio("Policy/EachClassByRejection", "Policy/Plain");
    benchmark::RegisterBenchmark("Shape/WorstDraw", shapeWorstDraw, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Shape/WorstDrawEachClass", shapeWorstDraw, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Shape/WorstCount", shapeWorstCount)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Shape/Database", shapeDatabase)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const Choice& choice : choices) {
        for (const CodeFilter::Method method : methods) {
            const std::string name = std::string("Filter/") + choice.name + "/" +
                                     std::string(CodeFilter::methodName(method));
            benchmark::RegisterBenchmark(name.c_str(), filter, choice.allowed, method);
        }
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
