// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/formats/ldap_names.h"

#include "process/shared_library.h"
#include "text/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace keswold::cli {
namespace {

// libunistring's normalization forms are objects, used through their
// address; only the few functions used are declared, so building needs no
// libunistring headers.
struct NormalizationForm;
using NormalizeFunction = std::uint8_t*(const NormalizationForm* form, const std::uint8_t* text,
                                        std::size_t length, std::uint8_t* buffer,
                                        std::size_t* resultLength);
using LowerFunction = std::uint32_t(std::uint32_t code);

// libunistring5 on Debian 13, libunistring2 before it.
class Unistring {
  public:
    // The newer soname is tried first, and the older one is opened only when it fails to load, so
    // older_ holds a value only on that path.
    Unistring() : newer_("libunistring.so.5", "libunistring5") {
        SharedLibrary* library = &newer_;
        if (!newer_.loaded())
            library = &older_.emplace("libunistring.so.2", "libunistring2");
        normalize_ = library->function<NormalizeFunction>("u8_normalize");
        lower_ = library->function<LowerFunction>("uc_tolower");
        nfkd_ = library->function<const NormalizationForm>("uninorm_nfkd");
        nfkc_ = library->function<const NormalizationForm>("uninorm_nfkc");
        // When neither library loads, older_ was emplaced above, so both load errors are joined
        // with "; ". Otherwise the chosen library's own error() is kept, and ldapNameKey refuses
        // every non-ASCII name whenever it is not empty.
        error_ = library->loaded() ? library->error() : newer_.error() + "; " + older_->error();
    }

    const std::string& error() const { return error_; }

    // `text` in NFKD, each character lowered, then in NFKC; nullopt when
    // libunistring fails (out of memory).
    std::optional<std::string> fold(std::string_view text) const {
        // NFKD first splits precomposed letters into a base and combining marks, so that lowering
        // one code point at a time reaches every base letter. For example, "Ë" becomes "E" plus
        // U+0308, then "e" plus U+0308, and NFKC joins them again into "ë".
        const auto decomposed = normalized(nfkd_, text);
        if (!decomposed)
            return std::nullopt;
        std::string lowered;
        lowered.reserve(decomposed->size());
        for (std::string_view rest = *decomposed; !rest.empty();) {
            const auto [code, length] = decodeUtf8(rest);
            // A zero length means decodeUtf8 read no character, and rest would never shrink, so
            // the loop stops here instead of running forever.
            if (length == 0)
                return std::nullopt;
            appendUtf8(lower_(code), lowered);
            rest.remove_prefix(length);
        }
        return normalized(nfkc_, lowered);
    }

  private:
    std::optional<std::string> normalized(const NormalizationForm* form,
                                          std::string_view text) const {
        // With a null buffer, u8_normalize allocates the result with malloc, so it is released
        // with std::free. The result is not NUL-terminated, and `length` gives its size in bytes.
        std::size_t length = 0;
        const std::unique_ptr<std::uint8_t, decltype(&std::free)> result(
            normalize_(form, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                       nullptr, &length),
            &std::free);
        // A null result is how libunistring reports a failure; it is passed on as nullopt.
        if (!result)
            return std::nullopt;
        return std::string(reinterpret_cast<const char*>(result.get()), length);
    }

    SharedLibrary newer_;
    std::optional<SharedLibrary> older_;
    NormalizeFunction* normalize_ = nullptr;
    LowerFunction* lower_ = nullptr;
    const NormalizationForm* nfkd_ = nullptr;
    const NormalizationForm* nfkc_ = nullptr;
    std::string error_;
};

// No blanks at either end, and a run of blanks as one.
std::string collapsedBlanks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    // Only the space character counts as a blank, so tabs are kept. A space is dropped at the
    // start or after another space: " a  b " keeps "a b " here, and the trailing space is removed
    // below.
    for (const char c : text)
        if (c != ' ' || (!result.empty() && result.back() != ' '))
            result += c;
    if (result.ends_with(' '))
        result.pop_back();
    return result;
}

} // namespace

// Normalization leaves ASCII unchanged, and lowering ASCII touches only A-Z, so an all-ASCII name
// gets the same key without loading libunistring.
std::optional<std::string> ldapNameKey(std::string_view name, std::string& error) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
        std::string lowered(name);
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return collapsedBlanks(lowered);
    }
    // The static is built once, at the first non-ASCII name, and every later call reuses it. A
    // library that failed to load therefore keeps failing for the rest of the run.
    static const Unistring unistring;
    if (!unistring.error().empty()) {
        error = "names beyond ASCII are compared as a directory compares them, with "
                "libunistring: " +
                unistring.error();
        return std::nullopt;
    }
    const auto folded = unistring.fold(name);
    if (!folded) {
        error = "libunistring could not compare the names (out of memory)";
        return std::nullopt;
    }
    // Blanks are collapsed after folding because NFKC turns a no-break space (U+00A0) into a plain
    // space, which then collapses too.
    return collapsedBlanks(*folded);
}

} // namespace keswold::cli
