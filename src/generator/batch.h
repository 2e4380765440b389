// SPDX-License-Identifier: GPL-3.0-or-later

// Building a batch of passwords from random draws.
#pragma once

#include "generator/char_classes.h"

#include <string>
#include <vector>

namespace keswold {

class DrawSource;

// True when some code a draw can give (0 to 254) is allowed, so that a batch
// of non-empty passwords can be made at all.
bool canDrawFrom(const AllowedCodes& allowed);

// `count` passwords of `length` characters each. Every character is a code
// drawn from `source`, drawn again until `allowed` accepts it, so each
// allowed code is equally likely. A count of 0 or less gives no passwords; a
// length of 0 or less gives empty ones. When length is positive and no code
// from 0 to 254 is allowed, it throws std::invalid_argument rather than draw
// for ever.
std::vector<std::string> makeBatch(int count, int length, const AllowedCodes& allowed,
                                   DrawSource& source);

} // namespace keswold
