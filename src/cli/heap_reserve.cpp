// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/heap_reserve.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace keswold::cli {

#ifdef MADV_POPULATE_WRITE
namespace {

// A transparent huge page, on x86-64 and on arm64 with 4 KB pages.
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

std::uintptr_t roundUp(std::uintptr_t n, std::uintptr_t step) {
    return (n + step - 1) & ~(step - 1);
}
std::uintptr_t roundDown(std::uintptr_t n, std::uintptr_t step) {
    return n & ~(step - 1);
}

// Moves the top of the heap, where the reserve is carved, to a huge page's
// boundary, with an allocation that is kept for the rest of the run (only
// its first page is ever touched). Where the heap's free lists serve it
// instead, nothing moves, and fewer of the batch's pages are huge.
void alignHeapTop() {
    static void* pad = nullptr;
    if (pad)
        return;
    // glibc: the free top chunk ends at the program break, and a request of n
    // bytes takes a chunk of n + 8 rounded up to 16.
    const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0)) - mallinfo2().keepcost;
    const std::uintptr_t gap = roundUp(top, kHugePage) - top;
    if (gap >= 32)
        pad = std::malloc(gap - 8);
}

} // namespace
#endif

void reserveHeap(std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // A large batch is held in huge pages: the first touch of each page
    // costs a fault, a thousand of them for the largest batch, and more so
    // in a virtual machine. A quarter more makes room for what the batch
    // needs beside its strings.
    const bool huge = bytes >= kHugePage;
    if (huge)
        bytes = roundUp(bytes + kHugePage / 4, kHugePage);
    // The reserve must come from the main heap and stay there once freed, so
    // the batch's allocations reuse it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes + (1 << 20)));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes + (1 << 20)));
    if (huge)
        alignHeapTop();
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        return;
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    if (huge) {
        const std::uintptr_t start = roundUp(first - 16, kHugePage);
        const std::uintptr_t end = roundDown(first + bytes, kHugePage);
        if (end > start)
            madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = roundUp(first, page);
    const std::uintptr_t end = roundDown(first + bytes, page);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
    std::free(block);
#else
    (void)bytes;
#endif
}

std::size_t batchHeapBytes(int count, int length) {
    // A heap allocation holds the string's bytes, its terminating zero and
    // an 8-byte header, in 16-byte steps.
    const auto perString = static_cast<std::size_t>((length + 1 + 8 + 15) / 16 * 16);
    return static_cast<std::size_t>(count) * (sizeof(std::string) + perString);
}

} // namespace keswold::cli
