// SPDX-License-Identifier: GPL-3.0-or-later

// Loaded with LD_PRELOAD, makes this system look like a file system without
// unnamed temporary files (NFS, SMB, some FUSE mounts): every open with
// O_TMPFILE fails with EOPNOTSUPP. At exit it tells on standard error how
// many it refused, so a test knows the program really asked. With
// KESWOLD_SLOW_WRITES=MS in the environment every write() first sleeps that
// many milliseconds, so that a test can interrupt a save part-way.
#ifdef _FORTIFY_SOURCE
#undef _FORTIFY_SOURCE // its inline open() would stand in the way of ours
#endif

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<int> refused{0};

bool refuse(int flags) {
    if ((flags & O_TMPFILE) != O_TMPFILE)
        return false;
    ++refused;
    errno = EOPNOTSUPP;
    return true;
}

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

mode_t modeArgument(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

__attribute__((destructor)) void report() {
    std::fprintf(stderr, "O_TMPFILE refused %d times\n", refused.load());
}

} // namespace

extern "C" {

// open(path, ...) is openat(AT_FDCWD, path, ...), so every one of them goes
// on to the real openat or openat64.
#define KESWOLD_SHIM(name, realName, dir, ...)                                                     \
    int name(__VA_ARGS__ const char* path, int flags, ...) {                                       \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const mode_t mode = modeArgument(flags, args);                                             \
        va_end(args);                                                                              \
        if (refuse(flags))                                                                         \
            return -1;                                                                             \
        static const auto real = next<int (*)(int, const char*, int, ...)>(realName);              \
        return real(dir, path, flags, mode);                                                       \
    }

KESWOLD_SHIM(open, "openat", AT_FDCWD, )
KESWOLD_SHIM(open64, "openat64", AT_FDCWD, )
KESWOLD_SHIM(openat, "openat", dir, int dir, )
KESWOLD_SHIM(openat64, "openat64", dir, int dir, )

// What fortified callers reach when they pass no mode.
int __open_2(const char* path, int flags) {
    return open(path, flags);
}
int __open64_2(const char* path, int flags) {
    return open64(path, flags);
}
int __openat_2(int dir, const char* path, int flags) {
    return openat(dir, path, flags);
}
int __openat64_2(int dir, const char* path, int flags) {
    return openat64(dir, path, flags);
}

// Every write, slowed by KESWOLD_SLOW_WRITES milliseconds when it is set.
ssize_t write(int fd, const void* data, size_t size) {
    static const char* slow = getenv("KESWOLD_SLOW_WRITES");
    if (slow) {
        const long ms = atol(slow);
        const timespec pause{ms / 1000, (ms % 1000) * 1000000};
        nanosleep(&pause, nullptr);
    }
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, data, size);
}
}
