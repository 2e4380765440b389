// SPDX-License-Identifier: GPL-3.0-or-later

// A throwaway copy of the machine's accounts, for tests that run useradd,
// chpasswd, chage or PAM: while a ThrowawaySystem lives, this process and
// every program it starts see, in a mount namespace of their own, a copy of
// /etc and empty /home, /var/log and /var/mail, so the machine's own accounts,
// homes and logs are never touched. Root only; the copies vanish with it.
#pragma once

#include <string>

namespace keswold::testing {

class ThrowawaySystem {
  public:
    ThrowawaySystem();
    ~ThrowawaySystem();
    ThrowawaySystem(const ThrowawaySystem&) = delete;
    ThrowawaySystem& operator=(const ThrowawaySystem&) = delete;

    // Empty when in place; otherwise why it could not be made here (not
    // root, a chroot, a container without the right to mount), for a skip.
    const std::string& unavailable() const { return unavailable_; }

  private:
    bool enter();
    void leave();

    std::string unavailable_;
    std::string scratch_; // where the copies are mounted, outside the namespace empty
    int machineNamespace_ = -1;
    int workingFolder_ = -1;
    bool entered_ = false;
};

} // namespace keswold::testing
