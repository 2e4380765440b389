// SPDX-License-Identifier: GPL-3.0-or-later

// The namespace is this process's own: unshare, make every mount private so
// that nothing done here reaches the machine, then mount the copies over the
// real folders. Leaving is setns back to the namespace saved at the start.
#include "throwaway_system.h"

#include "child_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keswold::testing {
namespace {

std::string failed(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

ThrowawaySystem::ThrowawaySystem() {
    if (geteuid() != 0) {
        unavailable_ = "a throwaway copy of /etc needs root";
        return;
    }
    char pattern[] = "/tmp/keswold-system.XXXXXX";
    if (!mkdtemp(pattern)) {
        unavailable_ = failed("mkdtemp");
        return;
    }
    scratch_ = pattern;
    machineNamespace_ = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    workingFolder_ = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (machineNamespace_ < 0 || workingFolder_ < 0) {
        unavailable_ = failed("/proc/self/ns/mnt");
        return;
    }
    if (unshare(CLONE_NEWNS) != 0) {
        unavailable_ = failed("no mount namespace here (unshare)");
        return;
    }
    entered_ = true;
    if (!enter())
        leave();
}

bool ThrowawaySystem::enter() {
    // In a chroot "/" is no mount point and this fails: nothing may be
    // mounted then, since it could show through to the machine.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        unavailable_ = failed("cannot make the mounts private (a chroot?)");
        return false;
    }
    if (mount("keswold-system", scratch_.c_str(), "tmpfs", 0, "mode=0755") != 0) {
        unavailable_ = failed("cannot mount a tmpfs");
        return false;
    }
    const ProgramRun copy = runProgram("/bin/cp", {"-a", "/etc", scratch_ + "/etc"});
    if (copy.status != 0) {
        unavailable_ = "cannot copy /etc: " + copy.err;
        return false;
    }
    if (mount((scratch_ + "/etc").c_str(), "/etc", nullptr, MS_BIND, nullptr) != 0) {
        unavailable_ = failed("cannot mount the copy of /etc");
        return false;
    }
    // useradd makes homes and writes faillog; a mail spool where configured.
    for (const char* folder : {"/home", "/var/log", "/var/mail"}) {
        struct stat info {};
        if (stat(folder, &info) != 0)
            continue;
        if (mount("keswold-system", folder, "tmpfs", 0, "mode=0755") != 0) {
            unavailable_ = failed(std::string("cannot mount over ") + folder);
            return false;
        }
        if (chown(folder, info.st_uid, info.st_gid) != 0 ||
            chmod(folder, info.st_mode & 07777) != 0) {
            unavailable_ = failed(std::string("cannot set the owner of ") + folder);
            return false;
        }
    }
    return true;
}

void ThrowawaySystem::leave() {
    if (entered_ && setns(machineNamespace_, CLONE_NEWNS) != 0) {
        // Still in the copy: the rest of this process would be too.
        std::fprintf(stderr, "%s\n", failed("cannot leave the throwaway system (setns)").c_str());
        std::abort();
    }
    entered_ = false;
    if (workingFolder_ >= 0 && fchdir(workingFolder_) != 0)
        std::perror("fchdir");
}

ThrowawaySystem::~ThrowawaySystem() {
    leave();
    if (machineNamespace_ >= 0)
        close(machineNamespace_);
    if (workingFolder_ >= 0)
        close(workingFolder_);
    if (!scratch_.empty())
        rmdir(scratch_.c_str());
}

} // namespace keswold::testing
