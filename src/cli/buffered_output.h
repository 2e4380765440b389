// SPDX-License-Identifier: GPL-3.0-or-later

// Output that holds passwords, handed to its destination through one small
// buffer: the text never sits whole in memory, and the buffer is wiped when
// it is done with. The buffer's pages are touched only as far as the text
// reaches, so a short output costs one page, not the whole buffer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace keswold::cli {

class BufferedOutput {
  public:
    // Takes the next bytes and returns the system's reason when they could not
    // be written, or empty.
    using Destination = std::function<std::string(std::string_view bytes)>;

    explicit BufferedOutput(Destination destination) : destination_(std::move(destination)) {}
    ~BufferedOutput();
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    void append(std::string_view bytes);
    void append(char byte) { append(std::string_view(&byte, 1)); }

    // Writes what is left; the system's reason for the first failed write, or
    // empty when everything was written.
    std::string finish();

  private:
    void flush();

    static constexpr std::size_t kSize = 128 * 1024;

    Destination destination_;
    std::size_t used_ = 0;
    // How far into the buffer the text has ever reached: what must be wiped.
    std::size_t reached_ = 0;
    std::string failure_;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kSize);
};

} // namespace keswold::cli
