// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/policy_batch.h"

#include "generator/batch.h"
#include "generator/code_filter.h"
#include "generator/wipe.h"
#include "random/draw_source.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace keswold {
namespace {

// The keystream as 64-bit words.
class KeystreamWords {
  public:
    explicit KeystreamWords(DrawSource& source) : source_(source) {}

    std::uint64_t next() {
        if (block_.size() - at_ < sizeof(std::uint64_t)) {
            block_ = source_.nextBlock();
            at_ = 0;
        }
        // Little-endian on every processor, so a seed gives the same batch.
        std::uint64_t word;
        std::memcpy(&word, block_.data() + at_, sizeof word);
        at_ += sizeof word;
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        return word;
    }

    // A real number in [0, 1) on a grid of 2^-53.
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }

  private:
    DrawSource& source_;
    std::span<const unsigned char> block_;
    std::size_t at_ = 0;
};

__extension__ using Wide = unsigned __int128;

// Whole numbers below given bounds b1..bm, as many from one keystream word x
// as the product P of their bounds allows. x*b1 = d1*2^64 + x1, x1*b2 =
// d2*2^64 + x2, ... makes d1..dm the digits, in the mixed radix b1..bm, of
// floor(x*P / 2^64), and leaves xm = x*P mod 2^64. Lemire's rule, drawing x
// again when xm < 2^64 mod P, makes floor(x*P / 2^64) uniform below P, so
// the digits are uniform and independent. P is kept below 2^56, so a word is
// drawn again less than once in 256.
class BoundedDraws {
  public:
    // Splits the bounds into words.
    void plan(const unsigned* bounds, std::size_t m) {
        words_.clear();
        for (std::size_t i = 0; i < m;) {
            std::uint64_t product = 1;
            std::uint32_t count = 0;
            while (i + count < m && product <= kCap / bounds[i + count])
                product *= bounds[i + count++];
            words_.push_back({count, (0 - product) % product});
            i += count;
        }
    }

    // The digits for the bounds last planned.
    void draw(KeystreamWords& words, const unsigned* bounds, unsigned* digits) const {
        for (const Word& word : words_) {
            std::uint64_t x;
            do {
                x = words.next();
                for (std::uint32_t i = 0; i < word.count; ++i) {
                    const Wide product = Wide{x} * bounds[i];
                    digits[i] = static_cast<unsigned>(product >> 64);
                    x = static_cast<std::uint64_t>(product);
                }
            } while (x < word.reject);
            bounds += word.count;
            digits += word.count;
        }
    }

    // When the last plan fits one word, 2^64 mod its product.
    std::optional<std::uint64_t> oneWord() const {
        if (words_.size() != 1)
            return std::nullopt;
        return words_[0].reject;
    }

  private:
    static constexpr std::uint64_t kCap = std::uint64_t{1} << 56;
    struct Word {
        std::uint32_t count;  // bounds drawn from this word
        std::uint64_t reject; // 2^64 mod the product of their bounds
    };
    std::vector<Word> words_;
};

// The allowed codes of the keystream in order, as makeBatch() takes them.
class KeptCodes {
  public:
    KeptCodes(DrawSource& source, const AllowedCodes& allowed)
        : source_(source), filter_(accepting(allowed)) {}
    ~KeptCodes() { sodium_memzero(kept_.data(), kept_.size()); }
    KeptCodes(const KeptCodes&) = delete;
    KeptCodes& operator=(const KeptCodes&) = delete;

    void take(char* out, std::size_t size) {
        while (size > 0) {
            if (used_ == kept_count_) {
                const auto block = source_.nextBlock();
                kept_count_ = filter_.keep(
                    block.first(std::min(block.size(), DrawSource::kBlockSize)), kept_.data());
                used_ = 0;
            }
            const std::size_t n = std::min(size, kept_count_ - used_);
            std::memcpy(out, kept_.data() + used_, n);
            out += n;
            used_ += n;
            size -= n;
        }
    }

  private:
    static AllowedCodes accepting(AllowedCodes allowed) {
        allowed[DrawSource::kRedraw] = false;
        return allowed;
    }

    DrawSource& source_;
    CodeFilter filter_;
    std::array<char, DrawSource::kBlockSize + CodeFilter::kSlack> kept_;
    std::size_t kept_count_ = 0;
    std::size_t used_ = 0;
};

// Candidates drawn from every allowed code until one holds each group's
// minimum: each allowed password is one candidate, so each is equally likely.
std::vector<std::string> byRejection(int count, int length, const PasswordSpace& space,
                                     DrawSource& source) {
    const auto& groups = space.groups();
    std::array<signed char, 256> groupOf;
    groupOf.fill(-1);
    for (std::size_t j = 0; j < groups.size(); ++j)
        for (const unsigned char code : groups[j].codes)
            groupOf[code] = static_cast<signed char>(j);

    KeptCodes kept(source, space.allowed());
    std::vector<std::string> passwords(static_cast<std::size_t>(count),
                                       std::string(static_cast<std::size_t>(length), '\0'));
    for (std::string& password : passwords) {
        for (;;) {
            kept.take(password.data(), password.size());
            std::array<int, kClassCount> held{};
            for (const char c : password)
                ++held[static_cast<std::size_t>(groupOf[static_cast<unsigned char>(c)])];
            bool holds = true;
            for (std::size_t j = 0; j < groups.size(); ++j)
                holds = holds && held[j] >= groups[j].minimum;
            if (holds)
                break;
        }
    }
    return passwords;
}

// Without a class rule every character is drawn on its own, so a password is
// given up at the first character that breaks a shape rule and begun again:
// each allowed password still comes of exactly one run of draws, as likely
// as any other's, and a rule that keeps few costs a few draws a try, not a
// whole password.
std::vector<std::string> byCharacter(int count, int length, const PasswordSpace& space,
                                     DrawSource& source) {
    KeptCodes kept(source, space.allowed());
    std::vector<std::string> passwords(static_cast<std::size_t>(count),
                                       std::string(static_cast<std::size_t>(length), '\0'));
    for (std::string& password : passwords) {
        ShapeCheck::Walk walk;
        while (walk.placed < length) {
            char c;
            kept.take(&c, 1);
            if (walk.step(space.shape(), static_cast<unsigned char>(c), walk.placed + 1 == length))
                password[static_cast<std::size_t>(walk.placed - 1)] = c;
            else
                walk = {};
        }
    }
    return passwords;
}

// How many characters of each group a password holds, drawn group by group:
// given r places left, group j takes t of them with the share of the
// allowed passwords that do so, C(r, t) k_j^t count_{j+1}(r - t) / count_j(r).
// The shares multiply to the share of the whole composition.
class CompositionTable {
  public:
    CompositionTable(const PasswordSpace& space, int length) {
        const auto& groups = space.groups();
        rows_.resize(groups.size());
        for (std::size_t j = 0; j + 1 < groups.size(); ++j) {
            rows_[j].resize(static_cast<std::size_t>(length) + 1);
            const auto k = static_cast<long double>(groups[j].codes.size());
            PascalRow choose;
            for (int r = 0; r <= length; ++r) {
                choose.moveTo(r);
                const long double all = space.classCount(r, j);
                if (all == 0)
                    continue; // no password reaches this row
                Row& row = rows_[j][static_cast<std::size_t>(r)];
                row.first = -1;
                long double sum = 0;
                for (int t = groups[j].minimum; t <= r; ++t) {
                    const long double share = choose[t] * std::pow(k, static_cast<long double>(t)) *
                                              space.classCount(r - t, j + 1) / all;
                    if (share == 0)
                        continue;
                    if (row.first < 0)
                        row.first = t;
                    // Shares below the first positive one are all zero, and
                    // so are those past the last: the rule bounds t both ways.
                    sum += share;
                    row.cumulative.push_back(static_cast<double>(sum));
                }
                row.cumulative.back() = 1.0; // rounding never leaves a gap at the top
            }
        }
    }

    // Whether every password holds the same number of characters of each
    // group, as under the tightest rules; draw() then needs no randomness.
    bool fixed() const {
        int left = static_cast<int>(rows_.empty() ? 0 : rows_[0].size()) - 1;
        for (std::size_t j = 0; j + 1 < rows_.size(); ++j) {
            const Row& row = rows_[j][static_cast<std::size_t>(left)];
            if (row.cumulative.size() > 1)
                return false;
            left -= row.first;
        }
        return true;
    }

    // Fills `counts` with how many characters of each group the next password
    // holds.
    void draw(KeystreamWords& words, int length, std::array<int, kClassCount>& counts) const {
        int left = length;
        const std::size_t last = rows_.size() - 1;
        for (std::size_t j = 0; j < last; ++j) {
            const Row& row = rows_[j][static_cast<std::size_t>(left)];
            std::size_t i = 0;
            if (row.cumulative.size() > 1) { // a single choice needs no draw
                const double u = words.unit();
                while (u >= row.cumulative[i])
                    ++i;
            }
            counts[j] = row.first + static_cast<int>(i);
            left -= counts[j];
        }
        counts[last] = left;
    }

  private:
    struct Row {
        int first = 0;
        std::vector<double> cumulative; // the chance of first + i or fewer
    };
    std::vector<std::vector<Row>> rows_; // [group][places left]
};

// Each password: how many characters of each group it holds (drawn by their
// exact share), then an arrangement of its places, every one equally likely,
// and a code of each place's group, all as bounded numbers from keystream
// words. The codes are put in a row group by group, then arranged.
std::vector<std::string> byComposition(int count, int length, const PasswordSpace& space,
                                       DrawSource& source) {
    const auto& groups = space.groups();
    const CompositionTable table(space, length);
    const auto size = static_cast<std::size_t>(length);
    KeystreamWords words(source);

    // The bounds: first the arrangement, then one code of each place's
    // group. A short password's arrangement is one number below size!, which
    // picks it from a table; a longer one's is a Fisher-Yates shuffle, place
    // i (from the last down to the second) swapping with one below i + 1.
    constexpr std::size_t kMax = PasswordSpace::kMaxLength;
    constexpr std::size_t kTabled = 6; // 720 arrangements
    std::array<unsigned, 2 * kMax> bounds;
    std::array<unsigned, 2 * kMax> digits;
    std::array<const unsigned char*, kMax> codesOf;               // each place's group's codes
    std::vector<std::array<unsigned char, kTabled>> arrangements; // where each slot goes
    std::size_t steps = 0;
    if (size <= kTabled) {
        unsigned ways = 1;
        for (std::size_t n = 2; n <= size; ++n)
            ways *= static_cast<unsigned>(n);
        bounds[steps++] = ways;
        for (unsigned way = 0; way < ways; ++way) {
            std::array<unsigned char, kTabled> order{0, 1, 2, 3, 4, 5};
            unsigned rest = way;
            for (std::size_t i = size - 1; i > 0; --i) {
                std::swap(order[i], order[rest % (i + 1)]);
                rest /= static_cast<unsigned>(i + 1);
            }
            std::array<unsigned char, kTabled> place{};
            for (std::size_t i = 0; i < size; ++i)
                place[order[i]] = static_cast<unsigned char>(i);
            arrangements.push_back(place);
        }
    } else {
        for (std::size_t i = size - 1; i > 0; --i)
            bounds[steps++] = static_cast<unsigned>(i + 1);
    }
    std::array<int, kClassCount> counts{};
    BoundedDraws draws;
    const auto planFor = [&] {
        std::size_t slot = 0;
        for (std::size_t j = 0; j < groups.size(); ++j)
            for (int n = 0; n < counts[j]; ++n) {
                codesOf[slot] = groups[j].codes.data();
                bounds[steps + slot++] = static_cast<unsigned>(groups[j].codes.size());
            }
        draws.plan(bounds.data(), steps + size);
    };
    const bool fixed = table.fixed();
    if (fixed) { // drawn once, with no randomness
        table.draw(words, length, counts);
        planFor();
    }

    // A run of passwords is made in full before any is copied into its
    // string, so that no copy waits on bytes just written.
    constexpr std::size_t kRun = 256;
    std::vector<char> rows(kRun * size);
    std::vector<std::string> passwords;
    passwords.reserve(static_cast<std::size_t>(count));
    for (auto left = static_cast<std::size_t>(count); left > 0;) {
        const std::size_t run = std::min(left, kRun);
        left -= run;
        for (std::size_t p = 0; p < run; ++p) {
            if (!fixed) {
                table.draw(words, length, counts);
                planFor();
            }
            char* row = rows.data() + p * size;
            if (size > kTabled) {
                draws.draw(words, bounds.data(), digits.data());
                const unsigned* code = digits.data() + steps;
                for (std::size_t slot = 0; slot < size; ++slot)
                    row[slot] = static_cast<char>(codesOf[slot][code[slot]]);
                for (std::size_t i = 0; i < steps; ++i)
                    std::swap(row[size - 1 - i], row[digits[i]]);
            } else if (const auto reject = draws.oneWord()) {
                // BoundedDraws::draw() for one word, each number used as it
                // comes: the tightest rules make short passwords, and this
                // is where they spend their time.
                std::uint64_t x;
                do {
                    x = words.next();
                    Wide product = Wide{x} * bounds[0];
                    const auto& place = arrangements[static_cast<std::size_t>(product >> 64)];
                    x = static_cast<std::uint64_t>(product);
                    for (std::size_t slot = 0; slot < size; ++slot) {
                        product = Wide{x} * bounds[1 + slot];
                        row[place[slot]] = static_cast<char>(
                            codesOf[slot][static_cast<std::size_t>(product >> 64)]);
                        x = static_cast<std::uint64_t>(product);
                    }
                } while (x < *reject);
            } else {
                draws.draw(words, bounds.data(), digits.data());
                const auto& place = arrangements[digits[0]];
                for (std::size_t slot = 0; slot < size; ++slot)
                    row[place[slot]] = static_cast<char>(codesOf[slot][digits[1 + slot]]);
            }
        }
        for (std::size_t p = 0; p < run; ++p)
            passwords.emplace_back(rows.data() + p * size, size);
    }
    sodium_memzero(rows.data(), rows.size());
    sodium_memzero(digits.data(), sizeof digits);
    return passwords;
}

} // namespace

PolicyDrawMethod drawMethodFor(const PasswordSpace& space, int length) {
    // The share of passwords over every allowed code that hold the rule.
    // Measured on the largest batch, rejection is the quicker down to about
    // a fifth (each-class batches of 8 to 99 characters).
    const long double share =
        space.classCount(length) /
        std::pow(static_cast<long double>(space.allowedCount()), static_cast<long double>(length));
    return share >= 0.2L ? PolicyDrawMethod::Rejection : PolicyDrawMethod::Composition;
}

std::vector<std::string> makePolicyBatch(int count, int length, const PasswordSpace& space,
                                         DrawSource& source) {
    return makePolicyBatch(count, length, space, source, drawMethodFor(space, length));
}

double shapeShare(const PasswordSpace& space, int length) {
    if (!space.hasShape())
        return 1;
    const long double all = space.classCount(length);
    return all > 0 ? static_cast<double>(space.count(length) / all) : 0;
}

bool shapeDrawTooSlow(const PasswordSpace& space, int count, int length) {
    const double share = shapeShare(space, length);
    if (share <= 0)
        return true;
    const double tries = count / share;
    // A kept code costs 256 / k keystream bytes on average, k codes allowed.
    const double bytesEach = 256.0 / space.allowedCount();
    return space.hasRule() ? tries > kShapeDrawPasswords
                           : tries * length * bytesEach > kShapeDrawBytes;
}

std::vector<std::string> makePolicyBatch(int count, int length, const PasswordSpace& space,
                                         DrawSource& source, PolicyDrawMethod method) {
    const auto unshaped = [&](int n) {
        if (!space.hasRule())
            return makeBatch(n, length, space.allowed(), source);
        if (method == PolicyDrawMethod::Rejection)
            return byRejection(n, length, space, source);
        return byComposition(n, length, space, source);
    };
    if (count <= 0 || length <= 0)
        return makeBatch(count, length, space.allowed(), source);
    if (space.fault(length) != PolicyFault::None)
        throw std::invalid_argument("the policy allows no password of this length");
    if (!space.hasShape())
        return unshaped(count);
    if (shapeDrawTooSlow(space, count, length))
        throw std::invalid_argument("the shape rules leave too few passwords to draw");
    if (!space.hasRule())
        return byCharacter(count, length, space, source);

    // Passwords drawn under the classes and their minimums, and those that
    // hold the shape rules kept: each allowed password is as likely as any other. Each round
    // draws what the share of them that hold the rules should fill.
    const double share = shapeShare(space, length);
    const auto wanted = static_cast<std::size_t>(count);
    std::vector<std::string> passwords;
    passwords.reserve(wanted);
    while (passwords.size() < wanted) {
        const double need = static_cast<double>(wanted - passwords.size()) / share * 1.1 + 16;
        std::vector<std::string> drawn = unshaped(static_cast<int>(std::min(need, 65536.0)));
        for (std::string& password : drawn)
            if (passwords.size() < wanted && space.shape().holds(password))
                passwords.push_back(std::move(password));
        wipePasswords(drawn);
    }
    return passwords;
}

} // namespace keswold
