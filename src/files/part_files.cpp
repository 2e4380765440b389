// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/part_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keswold {
namespace {

constexpr std::size_t kRunLength = 8;

struct PartName {
    std::string run;
    char kind = 0;
    unsigned long long number = 0;
    std::string target;
};

// ".keswold-RUN-KIND-TARGET" taken apart; false for any other name.
bool parse(const std::string& name, PartName& part) {
    const std::size_t prefix = sizeof kPartPrefix - 1;
    if (!name.starts_with(kPartPrefix) || name.size() < prefix + kRunLength + 4 ||
        name[prefix + kRunLength] != '-')
        return false;
    part.run = name.substr(prefix, kRunLength);
    part.kind = name[prefix + kRunLength + 1];
    const char* digits = name.c_str() + prefix + kRunLength + 2;
    char* end = nullptr;
    part.number = std::strtoull(digits, &end, 16);
    if (end == digits || *end != '-' || std::strchr("wno", part.kind) == nullptr)
        return false;
    part.target = end + 1;
    return !part.target.empty();
}

bool inodeOf(int folder, const std::string& name, struct stat& info) {
    return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string describe(int folder, const std::string& name, const std::string& shown) {
    PartName part;
    const std::string self = shown + name;
    if (!parse(name, part))
        return self + ": left by an interrupted save; what it holds cannot be told";
    const std::string target = shown + part.target;
    const std::string run = " of the interrupted run " + part.run;
    struct stat info {};
    struct stat targetInfo {};
    if (!inodeOf(folder, name, info))
        return {};
    const bool targetThere = inodeOf(folder, part.target, targetInfo);
    const bool targetIsNew = targetThere && targetInfo.st_ino == part.number;
    switch (part.kind) {
    case 'w':
        return self + ": an incomplete new " + target + run + "; " + target + " is as it was";
    case 'n':
        if (info.st_ino == part.number)
            return self + ": the new " + target + run + ", complete but never put in place; " +
                   target + " is as it was";
        return self + ": the old " + target + ", which the interrupted run " + part.run +
               " replaced" + (targetIsNew ? " (" + target + " holds that run's new one)" : "");
    default: // 'o'
        if (targetIsNew)
            return self + ": the old " + target + ", which the interrupted run " + part.run +
                   " replaced (" + target + " holds that run's new one)";
        return self + ": a second name of the old " + target + run + "; " + target +
               " is as it was";
    }
}

} // namespace

std::string newRunLetters() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[kRunLength] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        arc4random_buf(bytes, sizeof bytes);
    std::string letters;
    for (const unsigned char b : bytes)
        letters += kLetters[b % (sizeof kLetters - 1)];
    return letters;
}

std::string partFileName(const std::string& run, char kind, unsigned long long number,
                         const std::string& target) {
    char middle[32];
    std::snprintf(middle, sizeof middle, "-%c%llx-", kind, number);
    std::string name = kPartPrefix + run + middle;
    return name + target.substr(0, std::min<std::size_t>(target.size(), 255 - name.size()));
}

std::vector<std::string> describePartFiles(int folder, const std::string& shown) {
    std::vector<std::string> names;
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            close(listed);
        return {};
    }
    while (const dirent* entry = readdir(dir))
        if (std::string name = entry->d_name; name.starts_with(kPartPrefix))
            names.push_back(std::move(name));
    closedir(dir);
    std::sort(names.begin(), names.end());
    std::vector<std::string> sentences;
    for (const std::string& name : names)
        if (std::string sentence = describe(folder, name, shown); !sentence.empty())
            sentences.push_back(std::move(sentence));
    return sentences;
}

} // namespace keswold
