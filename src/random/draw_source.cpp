// SPDX-License-Identifier: GPL-3.0-or-later

#include "random/draw_source.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace keswold {
namespace {

void initSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// Changing this prefix changes every seeded batch.
constexpr std::string_view kSeedPrefix = "Keswold seed v1\n";

} // namespace

DrawSource::Key DrawSource::systemKey() {
    initSodium();
    Key key;
    randombytes_buf(key.data(), key.size());
    return key;
}

DrawSource::Key DrawSource::seedKey(std::string_view seedText) {
    initSodium();
    Key key;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, key.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(kSeedPrefix.data()),
                              kSeedPrefix.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(seedText.data()),
                              seedText.size());
    crypto_generichash_final(&state, key.data(), key.size());
    return key;
}

DrawSource::DrawSource(const Key& key) : key_(key) {
    initSodium();
}

DrawSource::~DrawSource() {
    sodium_memzero(key_.data(), key_.size());
    if (block_)
        sodium_memzero(block_.get(), kBlockSize);
}

std::span<const unsigned char> DrawSource::nextBlock() {
    if (!block_)
        block_ = std::make_unique_for_overwrite<unsigned char[]>(kBlockSize);
    const std::span<unsigned char, kBlockSize> block(block_.get(), kBlockSize);
    blockAt(blockIndex_++, block);
    return block;
}

void DrawSource::blockAt(std::uint64_t index, std::span<unsigned char, kBlockSize> out) const {
    partOfBlock(index, 0, out);
}

void DrawSource::partOfBlock(std::uint64_t index, std::size_t offset,
                             std::span<unsigned char> out) const {
    // Each block is the keystream under its own nonce, the block's index in
    // little-endian order, so the stream is the same on every platform. Its
    // bytes from `offset` on start at ChaCha20's block counter offset / 64.
    unsigned char nonce[crypto_stream_chacha20_NONCEBYTES];
    for (std::size_t i = 0; i < sizeof nonce; ++i)
        nonce[i] = static_cast<unsigned char>(index >> (8 * i));
    std::memset(out.data(), 0, out.size());
    crypto_stream_chacha20_xor_ic(out.data(), out.data(), out.size(), nonce, offset / kPartSize,
                                  key_.data());
}

} // namespace keswold
