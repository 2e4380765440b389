// SPDX-License-Identifier: GPL-3.0-or-later

// The passwords that a choice of classes and a policy allow: the classes as
// they are left after the policy's restrictions, whether the options can give
// a password at all, and exactly how many passwords of each length they allow.
#pragma once

#include "generator/char_classes.h"
#include "generator/policy.h"
#include "generator/shape_rules.h"

#include <array>
#include <optional>
#include <vector>

namespace keswold {

// Why a policy gives no password; the first that applies, in this order.
enum class PolicyFault {
    None,
    RuleWithoutClasses, // a minimum or every-class rule with every code ("Use All")
    RequiredClassEmpty, // a class that a rule needs has no code left
    NothingToDraw,      // no code left at all
    MinimumsPastLength, // the minimums add up to more than the length
    FirstOrLastEmpty,   // --first or --last names no code the other options leave
    ShapeUncountable,   // the shape rules and minimums are too many states to count
    NoneOfThisLength,   // the rules together leave no password of the length
};

class PasswordSpace {
  public:
    static constexpr int kMaxLength = 99;

    // One class as the policy leaves it (under "Use All", the one group of
    // every code left), with the fewest characters a password holds of it.
    struct Group {
        CharClass charClass;
        std::vector<unsigned char> codes; // never empty, never code 255
        int minimum = 0;
    };

    // Under shape rules the passwords are counted up to `longest` characters
    // only, the length asked for when it is known: the longer the count, the
    // more states it takes.
    PasswordSpace(const ClassChoice& classes, bool useAll, const Policy& policy,
                  int longest = kMaxLength);

    PolicyFault fault(int length) const;
    // The class that RequiredClassEmpty speaks of.
    CharClass emptyClass() const { return emptyClass_; }

    const std::vector<Group>& groups() const { return groups_; }
    // Every code a password may hold.
    const AllowedCodes& allowed() const { return allowed_; }
    int allowedCount() const;
    bool hasRule() const { return hasRule_; }
    // The fewest characters a password can have: the sum of the minimums.
    int minimumLength() const { return minimumLength_; }

    // The shape rules, with the first and last classes made codes.
    const ShapeCheck& shape() const { return shape_; }
    bool hasShape() const { return hasShape_; }
    // Which of --first (true) and --last FirstOrLastEmpty speaks of.
    bool firstEmpty() const { return firstEmpty_; }

    // The number of passwords of `length` characters (0 to kMaxLength) that
    // the options allow, every rule held; 0 when there are none. Long double
    // keeps 64 bits of every figure, and its range holds 255^99.
    long double count(int length) const;
    // The same under the classes and their minimums only, leaving out the
    // shape rules, from the groups `first` onwards.
    long double classCount(int length, std::size_t first = 0) const;
    // log2 of count(length): the entropy of one password, in bits.
    double bits(int length) const;
    // The shortest length from 1 to kMaxLength whose entropy reaches `bits`,
    // or nullopt when even kMaxLength falls short.
    std::optional<int> shortestLengthFor(double bits) const;

  private:
    void takeShape(const ShapeRules& rules, int longest);

    std::vector<Group> groups_;
    AllowedCodes allowed_{};
    bool hasRule_ = false;
    bool ruleWithoutClasses_ = false;
    bool requiredClassEmpty_ = false;
    CharClass emptyClass_ = CharClass::Upper;
    int minimumLength_ = 0;
    ShapeCheck shape_;
    bool hasShape_ = false;
    bool firstEmpty_ = false;
    bool shapeUncountable_ = false;
    // shaped_[n]: the passwords of n characters under every rule, shape ones
    // included, up to the longest length counted; empty without shape rules.
    std::vector<long double> shaped_;
    // suffix_[j][n]: the strings of n characters over groups j onwards that
    // hold each group's minimum.
    std::vector<std::array<long double, kMaxLength + 1>> suffix_;
};

// The binomial coefficients C(n, 0) to C(n, n) of one row of Pascal's
// triangle, to 64 significant bits, starting at n = 0 and only ever moving
// down. Walking down the rows costs nothing a table of them would not, and a
// table costs its pages at every start.
class PascalRow {
  public:
    PascalRow() { c_[0] = 1; }
    // C(n, k), and 0 when k is outside 0 to n.
    long double operator[](int k) const { return k < 0 || k > n_ ? 0 : c_[k]; }
    // Moves down to row n, from n = 0 up to PasswordSpace::kMaxLength.
    void moveTo(int n) {
        for (; n_ < n; ++n_)
            for (int k = n_ + 1; k > 0; --k)
                c_[k] += c_[k - 1];
    }

  private:
    std::array<long double, PasswordSpace::kMaxLength + 1> c_{};
    int n_ = 0;
};

} // namespace keswold
