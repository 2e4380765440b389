// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli's hashing: the batch's yescrypt hashes (libxcrypt's default
// cost) on 1 and 2 jobs, beside crypt_rn called alone in a loop for as many
// hashes, its argon2id strings beside crypto_pwhash_str in a loop and its
// scram-sha-256 verifiers (4096 iterations) beside libcrypto's PBKDF2 in a
// loop, with the ratios at the end; and the peak memory of a batch by its size
// and its jobs, each measured in a process of its own.
#include "hash/argon2id.h"
#include "hash/crypt_library.h"
#include "hash/hash_batch.h"
#include "hash/scram_verifier.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <crypt.h>
#include <sodium.h>

#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace keswold::hash;

namespace {

constexpr int kHashes = 16;

std::vector<std::string> passwords(int count) {
    std::vector<std::string> made;
    for (int i = 0; i < count; ++i)
        made.push_back("Password" + std::to_string(i) + "xZpkUPWoBM");
    return made;
}

HashRequest yescrypt(int jobs) {
    return {.method = *methodNamed("yescrypt"), .cost = 0, .jobs = jobs};
}

// The batch's way: salts, the pool, the results in order.
void hashBatchOnJobs(benchmark::State& state, int jobs) {
    const CryptLibrary library;
    const auto batch = passwords(kHashes);
    for (auto _ : state) {
        const HashedBatch made = hashBatch(library, batch, yescrypt(jobs));
        if (!made.error.empty())
            state.SkipWithError(made.error.c_str());
        benchmark::DoNotOptimize(made.hashes.data());
    }
    state.SetItemsProcessed(state.iterations() * kHashes);
}

// What a script calling the library once a password would do.
void cryptRnLoop(benchmark::State& state) {
    const auto batch = passwords(kHashes);
    crypt_data data{};
    for (auto _ : state) {
        for (const std::string& password : batch) {
            char setting[CRYPT_GENSALT_OUTPUT_SIZE];
            crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting);
            benchmark::DoNotOptimize(crypt_rn(password.c_str(), setting, &data, sizeof data));
        }
    }
    state.SetItemsProcessed(state.iterations() * kHashes);
}

// argon2id at libsodium's interactive limits: the batch's way on `jobs` jobs,
// and the library alone in a loop.
void argon2idBatchOnJobs(benchmark::State& state, int jobs) {
    const auto batch = passwords(kHashes);
    for (auto _ : state) {
        const HashedBatch made = argon2idBatch(batch, {.jobs = jobs});
        if (!made.error.empty())
            state.SkipWithError(made.error.c_str());
        benchmark::DoNotOptimize(made.hashes.data());
    }
    state.SetItemsProcessed(state.iterations() * kHashes);
}

void pwhashStrLoop(benchmark::State& state) {
    const auto batch = passwords(kHashes);
    for (auto _ : state) {
        for (const std::string& password : batch) {
            char out[crypto_pwhash_argon2id_STRBYTES];
            benchmark::DoNotOptimize(crypto_pwhash_argon2id_str(
                out, password.data(), password.size(), crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE));
        }
    }
    state.SetItemsProcessed(state.iterations() * kHashes);
}

void scramBatchOnJobs(benchmark::State& state, int jobs) {
    const CryptoLibrary library;
    const auto batch = passwords(kHashes);
    for (auto _ : state) {
        const HashedBatch made = scramBatch(library, batch, kScramIterations, jobs);
        if (!made.error.empty())
            state.SkipWithError(made.error.c_str());
        benchmark::DoNotOptimize(made.hashes.data());
    }
    state.SetItemsProcessed(state.iterations() * kHashes);
}

// PBKDF2 alone, once a password: nearly all of a verifier's work.
void pbkdf2Loop(benchmark::State& state) {
    const CryptoLibrary library;
    const auto batch = passwords(kHashes);
    unsigned char salt[kScramSaltBytes] = {};
    unsigned char key[32];
    for (auto _ : state) {
        for (const std::string& password : batch) {
            library.pbkdf2(password.data(), static_cast<int>(password.size()), salt, sizeof salt,
                           kScramIterations, library.sha256(), sizeof key, key);
            benchmark::DoNotOptimize(key);
        }
    }
    state.SetItemsProcessed(state.iterations() * kHashes);
}

// The peak resident memory of a process that hashes `count` passwords on
// `jobs` jobs, in MB: it grows with the jobs, not with the batch.
void peakMemory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int jobs = static_cast<int>(state.range(1));
    double megabytes = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0)
            state.SkipWithError("no pipe");
        const pid_t child = fork();
        if (child == 0) {
            const CryptLibrary library;
            const HashedBatch made = hashBatch(library, passwords(count), yescrypt(jobs));
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const long peak = made.error.empty() ? usage.ru_maxrss : -1;
            (void)!write(out[1], &peak, sizeof peak);
            _exit(0);
        }
        close(out[1]);
        long peak = -1;
        if (read(out[0], &peak, sizeof peak) != sizeof peak || peak < 0)
            state.SkipWithError("the child did not hash");
        close(out[0]);
        waitpid(child, nullptr, 0);
        megabytes = static_cast<double>(peak) / 1024.0;
    }
    state.counters["peak_MB"] = megabytes;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    keswold::bench::RatioReporter reporter;
    benchmark::RegisterBenchmark("HashBatch/jobs:1", hashBatchOnJobs, 1)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("HashBatch/jobs:2", hashBatchOnJobs, 2)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("CryptRnLoop", cryptRnLoop)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("Argon2idBatch/jobs:1", argon2idBatchOnJobs, 1)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("Argon2idBatch/jobs:2", argon2idBatchOnJobs, 2)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("PwhashStrLoop", pwhashStrLoop)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    for (const int jobs : {1, 2})
        benchmark::RegisterBenchmark(("ScramBatch/jobs:" + std::to_string(jobs)).c_str(),
                                     scramBatchOnJobs, jobs)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    benchmark::RegisterBenchmark("Pbkdf2Loop", pbkdf2Loop)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("PeakMemory", peakMemory)
        ->Args({16, 1})
        ->Args({64, 1})
        ->Args({16, 2})
        ->Args({64, 2})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Real time above 1.8: two jobs make that many times the hashes of one
    // (on a machine with two cores to spare).
    reporter.addRatio("HashBatch/jobs:1", "HashBatch/jobs:2");
    // Within 1.05: the batch's way costs no more per hash than the loop (the
    // CPU time of the whole process, which other load disturbs less).
    reporter.addRatio("HashBatch/jobs:1", "CryptRnLoop");
    // The same for argon2id, within 1.1 of libsodium in a loop.
    reporter.addRatio("Argon2idBatch/jobs:1", "Argon2idBatch/jobs:2");
    reporter.addRatio("Argon2idBatch/jobs:1", "PwhashStrLoop");
    // The same two for scram-sha-256: within 1.1 of PBKDF2 alone.
    reporter.addRatio("ScramBatch/jobs:1", "ScramBatch/jobs:2");
    reporter.addRatio("ScramBatch/jobs:1", "Pbkdf2Loop");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
