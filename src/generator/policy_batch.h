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

// The share of the passwords drawn under the classes and minimums that hold
// the shape rules too; 1 without them.
double shapeShare(const PasswordSpace& space, int length);

// The most a batch under shape rules may expect to draw. Without a class
// rule a password is drawn a character at a time and given up at the first
// that breaks a rule: at most this many keystream bytes, counting every try
// as a whole password (about 1.4 GB a second make them). With one, whole
// passwords are drawn and those that hold the rules kept: at most this many
// passwords (a few hundred nanoseconds each). Either is a second or two at
// the worst.
inline constexpr double kShapeDrawBytes = 2e9;
inline constexpr double kShapeDrawPasswords = 3e6;

// Whether drawing `count` passwords under the shape rules would pass
// those bounds; makePolicyBatch() refuses such a batch.
bool shapeDrawTooSlow(const PasswordSpace& space, int count, int length);

// `count` passwords of `length` characters allowed by `space`, which must
// have no fault for `length`. Without a rule it is makeBatch() over the codes
// the space allows. Under shape rules the passwords are drawn as without
// them, and those that hold them kept (or, without a class rule, a character
// at a time, begun again at one that breaks them). `method` forces one way of drawing, for tests
// and benchmarks; both give the same law.
std::vector<std::string> makePolicyBatch(int count, int length, const PasswordSpace& space,
                                         DrawSource& source);
std::vector<std::string> makePolicyBatch(int count, int length, const PasswordSpace& space,
                                         DrawSource& source, PolicyDrawMethod method);

} // namespace keswold
