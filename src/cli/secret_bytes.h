// A growing byte buffer for text that holds passwords: every buffer it lets go
// of, on growing and at the end, is wiped first, so no copy is left in freed
// memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace keswold::cli {

class SecretBytes {
  public:
    SecretBytes() = default;
    ~SecretBytes();
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    void reserve(std::size_t capacity);
    void append(std::string_view bytes);
    void append(char byte) { append(std::string_view(&byte, 1)); }

    std::string_view view() const { return {data_.get(), size_}; }

  private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace keswold::cli
