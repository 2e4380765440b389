// SPDX-License-Identifier: GPL-3.0-or-later

// Loaded with LD_PRELOAD, watches a program's renames and syncs: at exit it
// tells on standard error how many renames there were and how many of them
// a sync of a folder followed, so a test knows a save lasts a power cut.
#include <atomic>
#include <cstdio>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> renames{0};
std::atomic<int> pending{0}; // renames no folder sync has followed yet
std::atomic<int> synced{0};

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

int renamed(int result) {
    if (result == 0) {
        ++renames;
        ++pending;
    }
    return result;
}

__attribute__((destructor)) void report() {
    std::fprintf(stderr, "renames %d, followed by a folder sync %d\n", renames.load(),
                 synced.load());
}

} // namespace

extern "C" {

int rename(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return renamed(real(from, to));
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return renamed(real(fromDir, from, toDir, to));
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static const auto real =
        next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return renamed(real(fromDir, from, toDir, to, flags));
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    const int result = real(fd);
    struct stat info {};
    if (result == 0 && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        for (int waiting = pending.load(); waiting > 0;) {
            if (pending.compare_exchange_weak(waiting, 0)) {
                synced += waiting;
                break;
            }
        }
    }
    return result;
}
}
