// SPDX-License-Identifier: GPL-3.0-or-later

// Building a batch under a policy: every password that the classes and the
// policy allow is equally likely.
#pragma once

#include "generator/password_space.h"

#include <string>
#include <vector>

namespace keswold {

class DrawSource;

// How a batch under a rule is drawn. Rejection draws whole passwords from
// every allowed code and keeps those that hold the rule; it is chosen when at
// least a fifth of them do, and is then the quicker. Otherwise the counts of
// each class are drawn by their exact share of the allowed passwords, then
// the arrangement of the classes' places, then the characters.
enum class PolicyDrawMethod { Rejection, Composition };

PolicyDrawMethod drawMethodFor(const PasswordSpace& space, int length);

// `count` passwords of `length` characters allowed by `space`, which must
// have no fault for `length`. Without a rule it is makeBatch() over the codes
// the space allows. `method` forces one way of drawing, for tests and
// benchmarks; both give the same law.
std::vector<std::string> makePolicyBatch(int count, int length, const PasswordSpace& space,
                                         DrawSource& source);
std::vector<std::string> makePolicyBatch(int count, int length, const PasswordSpace& space,
                                         DrawSource& source, PolicyDrawMethod method);

} // namespace keswold
