// SPDX-License-Identifier: GPL-3.0-or-later

#include "process/startup.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace keswold {

std::string prepareProcess() {
    // A crash must not leave the passwords in a core file.
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0)
        return std::string("Core files could not be turned off: ") + std::strerror(errno);
    // Not dumpable also means that processes of the same user may not attach
    // to this one or read its memory through /proc.
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return std::string("The program's memory could not be closed to other programs: ") +
               std::strerror(errno);
    if (sodium_init() < 0)
        return "The cryptography library (libsodium) could not be initialised.";
    return {};
}

} // namespace keswold
