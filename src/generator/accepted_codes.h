// SPDX-License-Identifier: GPL-3.0-or-later

// The codes a batch is made of: the bytes of the keystream that a set of
// codes accepts, in their order. Each block of keystream is independent, so
// for a large batch the blocks are made and filtered on every core the
// process may use and joined in order: the codes are those one core keeps.
#pragma once

#include "generator/char_classes.h"

#include <cstddef>
#include <functional>
#include <span>

namespace keswold {

class DrawSource;

// Hands `take` the first `total` bytes of `source`'s keystream that `accept`
// allows, in their order, a piece at a time, and leaves `source` after the
// last block they came from, as that many nextBlock() calls would. `accept`
// must allow some code below DrawSource::kRedraw and not kRedraw itself.
// What `take` throws is thrown on once every thread has stopped; every
// buffer that held keystream or codes is wiped.
void takeAcceptedCodes(DrawSource& source, const AllowedCodes& accept, std::size_t total,
                       const std::function<void(std::span<const char>)>& take);

// The threads besides the caller's that takeAcceptedCodes() would start for
// `total` codes of `accepted` allowed codes: none for a small batch, which
// one core makes sooner than a thread starts, and none when the process may
// run on one processor only.
int helperThreadsFor(std::size_t total, int accepted);

} // namespace keswold
