// SPDX-License-Identifier: GPL-3.0-or-later

// A library that only one option needs, opened by its versioned name when
// that option is given, so that a run without the option loads nothing of it
// and starts as fast as a program can.
#pragma once

#include <string>

namespace keswold {

class SharedLibrary {
  public:
    // Opens `soname` ("libqrencode.so.4"), binding every symbol now so that a
    // missing one is told here rather than later. `package` is the Debian
    // package that holds the library, named in the message when it is missing.
    SharedLibrary(const char* soname, const char* package);
    // The library stays loaded for the rest of the run: what was taken from
    // it may still be in use, and unloading saves nothing worth the risk.
    ~SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    // The function `name` of type F (written `decltype(xkb_context_new)`),
    // or nullptr after setting error().
    template <typename F> F* function(const char* name) {
        return reinterpret_cast<F*>(lookup(name));
    }

    // A sentence for the user: which library, which package, and why; empty
    // while nothing has failed.
    const std::string& error() const { return error_; }

  private:
    void* lookup(const char* name);

    void* handle_ = nullptr;
    std::string soname_;
    std::string package_;
    std::string error_;
};

} // namespace keswold
