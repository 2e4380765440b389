// SPDX-License-Identifier: GPL-3.0-or-later

// Where the random draws of a batch come from: a ChaCha20 keystream under a
// 32-byte key. The key is either taken from the system's secure random source
// or derived from a seed text, so that the same seed gives the same batch on
// every run and platform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace keswold {

class DrawSource {
  public:
    using Key = std::array<unsigned char, 32>;
    static constexpr std::size_t kBlockSize = 16384;
    // A keystream byte of this value is not a candidate code; it is drawn
    // again, so that the codes 0-254 are all equally likely.
    static constexpr unsigned char kRedraw = 255;

    // A fresh key from the system's secure random source.
    static Key systemKey();
    // The key for a seed text: BLAKE2b-256 of the text under a fixed prefix.
    static Key seedKey(std::string_view seedText);

    explicit DrawSource(const Key& key);
    ~DrawSource();
    DrawSource(const DrawSource&) = delete;
    DrawSource& operator=(const DrawSource&) = delete;

    // The next block of keystream, valid until the next call. Every byte is
    // one draw: a candidate code from 0 to 254, or kRedraw.
    std::span<const unsigned char> nextBlock();

    // Each block is keystream of its own, so a run of blocks can be made on
    // several threads at once: blockAt() reads only the key, and writes the
    // block that the index-th call of nextBlock() gives. A caller that makes
    // blocks so moves the stream past them with skipTo(), and nextBlock()
    // goes on from there.
    void blockAt(std::uint64_t index, std::span<unsigned char, kBlockSize> out) const;
    // Bytes `offset` onwards of that same block, as many as `out` holds: a
    // short batch needs only the start of a block. The offset is a multiple
    // of kPartSize and the part stays within the block.
    static constexpr std::size_t kPartSize = 64;
    void partOfBlock(std::uint64_t index, std::size_t offset, std::span<unsigned char> out) const;
    std::uint64_t nextIndex() const { return blockIndex_; }
    void skipTo(std::uint64_t index) { blockIndex_ = index; }

  private:
    Key key_;
    std::uint64_t blockIndex_ = 0;
    // Made at the first nextBlock(): a batch that never calls it spends none
    // of the start-up's time on its pages.
    std::unique_ptr<unsigned char[]> block_;
};

} // namespace keswold
