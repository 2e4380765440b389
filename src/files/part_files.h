// SPDX-License-Identifier: GPL-3.0-or-later

// The names a file has beside its target before it takes the target's place,
// and what such a file holds when a run was killed (SIGKILL, a power cut)
// before it could clean up. A part-file's name tells its run, its state and
// its target: .keswold-RUN-KIND-TARGET, where RUN is eight letters the files
// of one run share and KIND is
//   wXXXX  a new file still being written, never complete (XXXX random);
//   nINO   a complete new file, made durable as inode INO (hex). Put in place
//          by trading names with the target, the old file gets this name:
//          the name holding another inode than INO tells that trade happened;
//   oINO   the old file kept under a second name while the new one (inode
//          INO) is renamed over it, where names cannot be traded (NFS).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace keswold {

inline constexpr char kPartPrefix[] = ".keswold-";

// Eight letters for the files of one run, that the next cannot be guessed from.
std::string newRunLetters();

// `kind` is 'w', 'n' or 'o'; `number` the random number or the inode. The
// target's name is cut short where the whole would pass 255 bytes.
std::string partFileName(const std::string& run, char kind, unsigned long long number,
                         const std::string& target);

// One sentence for each part-file in the folder open as `folder`, naming it
// and saying what it holds and what its target holds; `shown` goes before the
// names (the folder as the user gave it, "" or ending in '/').
std::vector<std::string> describePartFiles(int folder, const std::string& shown);

} // namespace keswold
