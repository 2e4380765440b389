// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/replacing_set.h"

#include "files/part_files.h"

#include <algorithm>
#include <utility>

#include <pthread.h>
#include <sys/stat.h>

namespace keswold {
namespace {

// Every signal sent to end the program (Ctrl+C, Ctrl+\, SIGTERM, SIGHUP, a
// reader gone from a pipe, a timer, the user signals): held while the files
// are named beside their targets and put in place, so that no part-file and
// no half-made set is left. Only that: the writing before, to a pipe as well,
// can be stopped, and what was written goes with the program, having no name
// yet. Faults the program itself raises (SIGSEGV and the like) cannot wait.
sigset_t heldSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                             SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSTKFLT, SIGXCPU})
        sigaddset(&signals, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&signals, signal);
    return signals;
}

} // namespace

ReplacingSet::~ReplacingSet() {
    // The files are discarded before a held signal can act.
    files_.clear();
    release();
}

ReplacingSet::ReplacingSet() : run_(newRunLetters()) {}

std::size_t ReplacingSet::add(std::string target) {
    files_.emplace_back(target, run_);
    targets_.push_back(std::move(target));
    return files_.size() - 1;
}

bool ReplacingSet::fail(std::size_t number, const std::string& reason) {
    if (error_.empty())
        error_ = targets_[number] + ": " + reason;
    return false;
}

bool ReplacingSet::open() {
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (!files_[i].open())
            return fail(i, files_[i].error());
    return true;
}

void ReplacingSet::release() {
    if (holding_)
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    holding_ = false;
}

// Whether a held signal is waiting: the user asked to stop.
bool ReplacingSet::interrupted() {
    sigset_t pending;
    sigemptyset(&pending);
    if (!holding_ || sigpending(&pending) != 0)
        return false;
    const sigset_t held = heldSignals();
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&held, signal) && sigismember(&pending, signal))
            return true;
    return false;
}

std::vector<std::size_t> ReplacingSet::writingOrder() const {
    std::vector<std::size_t> order;
    for (const bool inPlace : {false, true})
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (files_[i].inPlace() == inPlace)
                order.push_back(i);
    return order;
}

bool ReplacingSet::stage() {
    if (staged_)
        return error_.empty();
    staged_ = true;
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (!files_[i].inPlace() && !files_[i].stage())
            return fail(i, files_[i].error());
    return true;
}

bool ReplacingSet::commit() {
    const sigset_t signals = heldSignals();
    holding_ = pthread_sigmask(SIG_BLOCK, &signals, &before_) == 0;
    const bool done = putInPlace();
    // Whatever was not put in place goes before a held signal can act.
    files_.clear();
    release();
    return done;
}

// The files are put in place last added first: the first (the hashes, that
// the others' passwords go with) is new only once every other one is, and
// what a kill on the way leaves is told by the part-files' names.
bool ReplacingSet::putInPlace() {
    if (!error_.empty() || !stage())
        return false;
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (!(files_[i].inPlace() ? files_[i].stage() : files_[i].nameBeside()))
            return fail(i, files_[i].error());
    if (interrupted()) {
        error_ = "interrupted: every file is left as it was";
        return false;
    }
    for (std::size_t i = files_.size(); i-- > 0;) {
        if (files_[i].place())
            continue;
        fail(i, files_[i].error());
        for (std::size_t back = i + 1; back < files_.size(); ++back)
            if (!files_[back].inPlace() && !files_[back].takeBack())
                error_ +=
                    "; and " + targets_[back] + " could not be put back: " + files_[back].error();
        return false;
    }
    for (std::size_t i = files_.size(); i-- > 0;)
        if (!files_[i].finish())
            fail(i, files_[i].error());
    return error_.empty();
}

std::vector<std::string> ReplacingSet::leftOvers() const {
    std::vector<std::string> told;
    std::vector<std::pair<dev_t, ino_t>> seen;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        struct stat info {};
        const int folder = files_[i].folder();
        if (folder < 0 || fstat(folder, &info) != 0)
            continue;
        if (std::find(seen.begin(), seen.end(), std::pair(info.st_dev, info.st_ino)) != seen.end())
            continue;
        seen.emplace_back(info.st_dev, info.st_ino);
        for (std::string& sentence : files_[i].leftOvers())
            told.push_back(std::move(sentence));
    }
    return told;
}

} // namespace keswold
