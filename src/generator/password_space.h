// SPDX-License-Identifier: GPL-3.0-or-later

// The passwords that a choice of classes and a policy allow: the classes as
// they are left after the policy's restrictions, whether the options can give
// a password at all, and exactly how many passwords of each length they allow.
#pragma once

#include "generator/char_classes.h"
#include "generator/policy.h"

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

    PasswordSpace(const ClassChoice& classes, bool useAll, const Policy& policy);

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

    // The number of passwords of `length` characters (0 to kMaxLength) that
    // the options allow, and the same from the groups `first` onwards only;
    // 0 when there are none. Long double keeps 64 bits of every figure, and
    // its range holds 255^99.
    long double count(int length, std::size_t first = 0) const;
    // log2 of count(length): the entropy of one password, in bits.
    double bits(int length) const;
    // The shortest length from 1 to kMaxLength whose entropy reaches `bits`,
    // or nullopt when even kMaxLength falls short.
    std::optional<int> shortestLengthFor(double bits) const;

  private:
    std::vector<Group> groups_;
    AllowedCodes allowed_{};
    bool hasRule_ = false;
    bool ruleWithoutClasses_ = false;
    bool requiredClassEmpty_ = false;
    CharClass emptyClass_ = CharClass::Upper;
    int minimumLength_ = 0;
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
