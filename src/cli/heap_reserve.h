// SPDX-License-Identifier: GPL-3.0-or-later

// Making room in the heap for a whole batch before it is made.
#pragma once

#include <cstddef>

namespace keswold::cli {

// Grows the heap by `bytes` and has the system back it with memory at once,
// in one call, so that the batch's many small allocations do not each stop
// for a page fault; from 2 MB on, in huge pages where the system offers
// them. Only a matter of speed: where the system cannot do this, nothing
// changes.
void reserveHeap(std::size_t bytes);

// Roughly what a batch of `count` passwords of `length` bytes takes from the
// heap: the strings themselves and the allocation behind each.
std::size_t batchHeapBytes(int count, int length);

} // namespace keswold::cli
