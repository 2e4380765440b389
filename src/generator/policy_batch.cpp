#include "generator/policy_batch.h"

#include "generator/batch.h"
#include "generator/code_filter.h"
#include "random/draw_source.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace keswold {
namespace {

// Uniform draws from the keystream, a byte at a time.
class KeystreamBytes {
  public:
    explicit KeystreamBytes(DrawSource& source) : source_(source) {}

    unsigned char next() {
        if (at_ == block_.size()) {
            block_ = source_.nextBlock();
            at_ = 0;
        }
        return block_[at_++];
    }

    // A whole number from 0 to n - 1 (n from 1 to 256), each equally likely:
    // the bytes that would favour the low numbers are drawn again.
    unsigned below(unsigned n) {
        const unsigned limit = 256 - 256 % n;
        for (;;) {
            const unsigned byte = next();
            if (byte < limit)
                return byte % n;
        }
    }

    // A real number in [0, 1) on a grid of 2^-53.
    double unit() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | next();
        return static_cast<double>(bits >> 11) * 0x1p-53;
    }

  private:
    DrawSource& source_;
    std::span<const unsigned char> block_;
    std::size_t at_ = 0;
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
            for (int r = 0; r <= length; ++r) {
                const long double all = space.count(r, j);
                if (all == 0)
                    continue; // no password reaches this row
                Row& row = rows_[j][static_cast<std::size_t>(r)];
                row.first = -1;
                long double sum = 0;
                for (int t = groups[j].minimum; t <= r; ++t) {
                    const long double share = choose(r, t) *
                                              std::pow(k, static_cast<long double>(t)) *
                                              space.count(r - t, j + 1) / all;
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

    // Fills `counts` with how many characters of each group the next password
    // holds.
    void draw(KeystreamBytes& bytes, int length, std::array<int, kClassCount>& counts) const {
        int left = length;
        const std::size_t last = rows_.size() - 1;
        for (std::size_t j = 0; j < last; ++j) {
            const Row& row = rows_[j][static_cast<std::size_t>(left)];
            std::size_t i = 0;
            if (row.cumulative.size() > 1) { // a single choice needs no draw
                const double u = bytes.unit();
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

std::vector<std::string> byComposition(int count, int length, const PasswordSpace& space,
                                       DrawSource& source) {
    const auto& groups = space.groups();
    const CompositionTable table(space, length);
    // For each group, the code a byte stands for, or -1 for the bytes drawn
    // again so that each code of the group is equally likely.
    std::vector<std::array<short, 256>> pick(groups.size());
    for (std::size_t j = 0; j < groups.size(); ++j) {
        const auto& codes = groups[j].codes;
        const std::size_t limit = 256 - 256 % codes.size();
        for (std::size_t byte = 0; byte < 256; ++byte)
            pick[j][byte] = byte < limit ? codes[byte % codes.size()] : -1;
    }

    KeystreamBytes bytes(source);
    std::vector<std::string> passwords;
    passwords.reserve(static_cast<std::size_t>(count));
    std::array<unsigned char, PasswordSpace::kMaxLength> places;
    std::array<int, kClassCount> counts{};
    const auto size = static_cast<std::size_t>(length);
    for (int p = 0; p < count; ++p) {
        table.draw(bytes, length, counts);
        // The places: the groups' labels in a row, then shuffled
        // (Fisher-Yates), so every arrangement is equally likely.
        std::size_t at = 0;
        for (std::size_t j = 0; j < groups.size(); ++j)
            for (int i = 0; i < counts[j]; ++i)
                places[at++] = static_cast<unsigned char>(j);
        for (std::size_t i = size - 1; i > 0; --i)
            std::swap(places[i], places[bytes.below(static_cast<unsigned>(i + 1))]);
        std::string& password = passwords.emplace_back(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            const auto& codeOf = pick[places[i]];
            short code;
            do
                code = codeOf[bytes.next()];
            while (code < 0);
            password[i] = static_cast<char>(code);
        }
    }
    sodium_memzero(places.data(), places.size());
    return passwords;
}

} // namespace

PolicyDrawMethod drawMethodFor(const PasswordSpace& space, int length) {
    // The share of passwords over every allowed code that hold the rule.
    const long double share =
        space.count(length) /
        std::pow(static_cast<long double>(space.allowedCount()), static_cast<long double>(length));
    return share >= 0.5L ? PolicyDrawMethod::Rejection : PolicyDrawMethod::Composition;
}

std::vector<std::string> makePolicyBatch(int count, int length, const PasswordSpace& space,
                                         DrawSource& source) {
    return makePolicyBatch(count, length, space, source, drawMethodFor(space, length));
}

std::vector<std::string> makePolicyBatch(int count, int length, const PasswordSpace& space,
                                         DrawSource& source, PolicyDrawMethod method) {
    if (!space.hasRule() || count <= 0 || length <= 0)
        return makeBatch(count, length, space.allowed(), source);
    if (space.fault(length) != PolicyFault::None)
        throw std::invalid_argument("the policy allows no password of this length");
    if (method == PolicyDrawMethod::Rejection)
        return byRejection(count, length, space, source);
    return byComposition(count, length, space, source);
}

} // namespace keswold
