/*
 * Holds secret bytes in one heap block that grows by copying into a larger block; each block it
 * gives up, and the last one on destruction, is zeroed with sodium_memzero.
 */
#include "cli/secret_bytes.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace keswold::cli {

SecretBytes::~SecretBytes() {
    if (data_)
        sodium_memzero(data_.get(), capacity_);
}

void SecretBytes::reserve(std::size_t capacity) {
    if (capacity <= capacity_)
        return;
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (data_) {
        std::memcpy(bigger.get(), data_.get(), size_);
        sodium_memzero(data_.get(), capacity_);
    }
    data_ = std::move(bigger);
    capacity_ = capacity;
}

void SecretBytes::append(std::string_view bytes) {
    // A full buffer at least doubles and gains 4096 bytes, or grows to exactly what is needed if
    // that is more: from capacity 0, appending 10 bytes reserves max(10, 4096) = 4096.
    if (bytes.size() > capacity_ - size_)
        reserve(std::max(size_ + bytes.size(), 2 * capacity_ + 4096));
    std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

} // namespace keswold::cli
