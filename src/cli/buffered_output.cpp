// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/buffered_output.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace keswold::cli {

BufferedOutput::~BufferedOutput() {
    sodium_memzero(buffer_.get(), std::max(reached_, used_));
}

void BufferedOutput::append(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used_ == kSize)
            flush();
        const std::size_t take = std::min(bytes.size(), kSize - used_);
        std::memcpy(buffer_.get() + used_, bytes.data(), take);
        used_ += take;
        bytes.remove_prefix(take);
    }
}

void BufferedOutput::flush() {
    // After a failure the rest is dropped: the caller reports the first reason.
    if (failure_.empty())
        failure_ = destination_(std::string_view(buffer_.get(), used_));
    reached_ = std::max(reached_, used_);
    used_ = 0;
}

std::string BufferedOutput::finish() {
    flush();
    return failure_;
}

} // namespace keswold::cli
