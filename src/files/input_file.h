// SPDX-License-Identifier: GPL-3.0-or-later

// Opening a file to read (the names, a word list) under the rule the saved
// files follow in a shared folder (sticky, others may write in it, as /tmp):
// a link there that belongs to another user is not followed, and a file or a
// pipe there that belongs to neither the reader nor the folder's owner is
// refused, as anyone could have put it there. On every machine, whatever its
// settings.
#pragma once

#include <string>

namespace keswold {

// A descriptor open for reading `path` ("-": a copy of standard input), or -1
// with the reason (the system's, or the refusal) in `error`.
int openInput(const std::string& path, std::string& error);

} // namespace keswold
