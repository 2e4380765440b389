// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/accepted_codes.h"

#include "generator/code_filter.h"
#include "random/draw_source.h"

#include <sodium.h>

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace keswold {
namespace {

constexpr std::size_t kBlock = DrawSource::kBlockSize;
using Block = std::span<unsigned char, kBlock>;

// A job is this many blocks in a row, made and filtered by one thread: long
// enough that handing it out costs little beside making it.
constexpr std::size_t kJobBlocks = 2;
// Jobs that may be made ahead of the one the caller deals next, for each
// thread, so that no thread waits while the caller deals.
constexpr std::size_t kSlotsPerThread = 4;
// Below this many blocks (1 MB of keystream, well under a millisecond's
// work) the caller's thread makes them alone, sooner than others could start.
constexpr double kBlocksForHelpers = 64;
constexpr int kMaxHelpers = 7;

int processorsAllowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

int acceptedCount(const AllowedCodes& accept) {
    return static_cast<int>(std::count(accept.begin(), accept.end(), true));
}

// The blocks that give `total` accepted codes, but for a chance of about
// 1e-9: the mean and six standard deviations. Each byte is accepted with
// probability accepted/256.
std::uint64_t blocksFor(std::size_t total, int accepted) {
    const double p = accepted / 256.0;
    const double mean = static_cast<double>(kBlock) * p;
    const double spread = std::sqrt(static_cast<double>(kBlock) * p * (1 - p));
    const double blocks = static_cast<double>(total) / mean;
    return static_cast<std::uint64_t>(std::ceil(blocks + 6 * spread * std::sqrt(blocks) / mean));
}

// Memory that holds keystream or codes, wiped before it is freed.
class WipedMemory {
  public:
    explicit WipedMemory(std::size_t size) : data_(new unsigned char[size]), size_(size) {}
    ~WipedMemory() { sodium_memzero(data_.get(), size_); }
    WipedMemory(const WipedMemory&) = delete;
    WipedMemory& operator=(const WipedMemory&) = delete;
    unsigned char* data() const { return data_.get(); }

  private:
    std::unique_ptr<unsigned char[]> data_;
    std::size_t size_;
};

// A piece of a block that one core makes and filters at a time: a short
// batch needs only the first, and touches a page or two of memory.
constexpr std::size_t kPiece = 4096;
static_assert(kBlock % kPiece == 0 && kPiece % DrawSource::kPartSize == 0);

// One core: the blocks in turn, each a piece at a time and only as far as
// the codes are needed; every block begun is used up, as nextBlock() would.
void takeOnThisThread(DrawSource& source, const CodeFilter& filter, std::size_t total,
                      const std::function<void(std::span<const char>)>& take) {
    const WipedMemory piece(kPiece);
    const WipedMemory kept(kPiece + CodeFilter::kSlack);
    const std::span<unsigned char> stream(piece.data(), kPiece);
    const auto codes = reinterpret_cast<char*>(kept.data());
    while (total > 0) {
        const std::uint64_t block = source.nextIndex();
        source.skipTo(block + 1);
        for (std::size_t at = 0; at < kBlock && total > 0; at += kPiece) {
            source.partOfBlock(block, at, stream);
            const std::size_t n = std::min(filter.keep(stream, codes), total);
            if (n > 0)
                take(std::span<const char>(codes, n));
            total -= n;
        }
    }
}

// Jobs numbered from 0, job j being blocks first + j * kJobBlocks onwards,
// made by whichever thread claims it into slot j % slots, and dealt by the
// caller's thread in their order. A thread claims job j only while the job
// that slot held before, j - slots, has been dealt.
class Jobs {
  public:
    static constexpr std::uint64_t kNone = UINT64_MAX;

    Jobs(const DrawSource& source, const CodeFilter& filter, std::uint64_t limit,
         std::size_t slotCount)
        : source_(source), filter_(filter), first_(source.nextIndex()), limit_(limit),
          slots_(slotCount), memory_(slotCount * kSlotBytes + kBlock) {
        for (std::size_t i = 0; i < slotCount; ++i)
            slots_[i].codes = reinterpret_cast<char*>(memory_.data() + i * kSlotBytes);
    }

    // A helper's work: jobs below the limit, as long as there is room for
    // them, until stop(). Its keystream is made on its own stack and wiped
    // there.
    void help() noexcept {
        alignas(64) std::array<unsigned char, kBlock> block;
        for (;;) {
            const std::uint64_t dealt = dealt_.load(std::memory_order_acquire);
            if (dealt == kNone)
                break;
            std::uint64_t next = claimed_.load();
            if (next >= limit_)
                break;
            if (next >= dealt + slots_.size()) {
                dealt_.wait(dealt, std::memory_order_acquire);
                continue;
            }
            if (claimed_.compare_exchange_weak(next, next + 1))
                make(next, block);
        }
        sodium_memzero(block.data(), block.size());
    }

    // The caller's work: deals `total` codes to `take`, making jobs itself
    // while the next one to deal is not ready. Past the limit, which a batch
    // reaches about once in a billion, it makes the rest alone. Returns the
    // blocks the codes came from.
    std::uint64_t deal(std::size_t total, const std::function<void(std::span<const char>)>& take) {
        const Block block(memory_.data() + slots_.size() * kSlotBytes, kBlock);
        std::uint64_t blocksUsed = 0;
        for (std::uint64_t job = 0; total > 0;) {
            Slot& slot = slots_[job % slots_.size()];
            const std::uint64_t holds = slot.job.load(std::memory_order_acquire);
            if (holds == job) {
                const char* codes = slot.codes;
                for (std::size_t b = 0; b < kJobBlocks && total > 0; ++b) {
                    const std::size_t n = std::min(slot.kept[b], total);
                    if (n > 0)
                        take(std::span<const char>(codes, n));
                    codes += slot.kept[b];
                    total -= n;
                    blocksUsed = job * kJobBlocks + b + 1;
                }
                dealt_.store(++job, std::memory_order_release);
                dealt_.notify_all();
                continue;
            }
            std::uint64_t next = claimed_.load();
            const bool room = next < job + slots_.size() && (next == job || next < limit_);
            if (room && claimed_.compare_exchange_strong(next, next + 1))
                make(next, block);
            else if (!room)
                slot.job.wait(holds, std::memory_order_acquire);
        }
        return blocksUsed;
    }

    // Tells the helpers to finish: they end once their job in hand is made.
    void stop() {
        dealt_.store(kNone, std::memory_order_release);
        dealt_.notify_all();
    }

  private:
    static constexpr std::size_t kSlotBytes = kJobBlocks * kBlock + CodeFilter::kSlack;

    struct Slot {
        std::atomic<std::uint64_t> job{kNone}; // the job whose codes it holds
        std::array<std::size_t, kJobBlocks> kept{};
        char* codes = nullptr; // each block's codes after the last's
    };

    void make(std::uint64_t job, Block block) noexcept {
        Slot& slot = slots_[job % slots_.size()];
        std::size_t at = 0;
        for (std::size_t b = 0; b < kJobBlocks; ++b) {
            source_.blockAt(first_ + job * kJobBlocks + b, block);
            slot.kept[b] = filter_.keep(block, slot.codes + at);
            at += slot.kept[b];
        }
        slot.job.store(job, std::memory_order_release);
        slot.job.notify_all();
    }

    const DrawSource& source_;
    const CodeFilter& filter_;
    const std::uint64_t first_;
    const std::uint64_t limit_; // jobs the helpers may claim
    std::vector<Slot> slots_;
    WipedMemory memory_; // the slots' codes, then the caller's block
    std::atomic<std::uint64_t> claimed_{0};
    std::atomic<std::uint64_t> dealt_{0}; // kNone once the helpers are to stop
};

} // namespace

int helperThreadsFor(std::size_t total, int accepted) {
    if (accepted <= 0 || static_cast<double>(blocksFor(total, accepted)) < kBlocksForHelpers)
        return 0;
    return std::min(processorsAllowed() - 1, kMaxHelpers);
}

void takeAcceptedCodes(DrawSource& source, const AllowedCodes& accept, std::size_t total,
                       const std::function<void(std::span<const char>)>& take) {
    const CodeFilter filter(accept);
    const int accepted = acceptedCount(accept);
    const int helpers = helperThreadsFor(total, accepted);
    if (helpers == 0) {
        takeOnThisThread(source, filter, total, take);
        return;
    }

    const std::uint64_t limit = (blocksFor(total, accepted) + kJobBlocks - 1) / kJobBlocks;
    Jobs jobs(source, filter, limit, kSlotsPerThread * static_cast<std::size_t>(helpers + 1));
    std::vector<std::jthread> threads;
    // Declared after the threads, so that however this function ends the
    // helpers are told to stop before they are joined.
    struct StopOnExit {
        Jobs& jobs;
        ~StopOnExit() { jobs.stop(); }
    } stopOnExit{jobs};
    try {
        threads.reserve(static_cast<std::size_t>(helpers));
        for (int i = 0; i < helpers; ++i)
            threads.emplace_back([&jobs] { jobs.help(); });
    } catch (const std::system_error&) {
        // No more threads to be had: those that started help, and the
        // caller's thread makes what they do not.
    }
    source.skipTo(source.nextIndex() + jobs.deal(total, take));
}

} // namespace keswold
