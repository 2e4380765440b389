// SPDX-License-Identifier: GPL-3.0-or-later

// The slips PDF: one slip for each password, in batch order, eight or more to
// a page with cut marks, each with a title, the name, the password in DejaVu
// Sans Mono, its QR code and a note, the name, the password and the note
// labelled. Pages are written as they are made, so memory does not grow with
// the batch.
#pragma once

#include "slips/paper_size.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace keswold::slips {

struct SlipsBatch {
    // Windows-1252 bytes, every one a code paper shows (see slip_text.h).
    const std::vector<std::string>& passwords;
    // UTF-8, one for each password, or none at all.
    const std::vector<std::string>& names;
    // UTF-8, printed on every slip, "{name}" replaced by the slip's name.
    std::string note;
    // UTF-8, printed across the top of every slip, "{name}" likewise.
    std::string title;
    // What joins a passphrase's words (Windows-1252), whose lines break only
    // between words; empty when the passwords are made of characters.
    std::string separator;
    Paper paper = Paper::System;
};

// Takes the next bytes of the PDF; the system's reason when they could not be
// written, or empty.
using Sink = std::function<std::string(std::string_view bytes)>;

struct SlipsWritten {
    enum class Fault {
        None,
        Setup, // a library or a font could not be had
        Usage, // the paper, a name or the note cannot make slips
        Write, // the sink failed
    };
    Fault fault = Fault::None;
    std::string error;
};

// Writes the PDF of `batch` to `sink`, and tells what went wrong.
SlipsWritten writeSlips(const SlipsBatch& batch, const Sink& sink);

} // namespace keswold::slips
