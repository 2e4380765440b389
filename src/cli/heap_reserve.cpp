#include "cli/heap_reserve.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace keswold::cli {

void reserveHeap(std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // The reserve must come from the main heap and stay there once freed, so
    // the batch's allocations reuse it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes + (1 << 20)));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes + (1 << 20)));
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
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
