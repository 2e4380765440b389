// SPDX-License-Identifier: GPL-3.0-or-later

#include "slips/paper_size.h"

#include "process/shared_library.h"

#include <paper.h>

#include <cstdlib>
#include <optional>

namespace keswold::slips {

namespace {

// That is 72 points to the inch over 25.4 mm to the inch, so A4's 210 by 297 mm comes to about
// 595.3 by 841.9 points.
constexpr double kPointsPerMm = 72 / 25.4;
const PaperSize kA4{
    .name = "a4", .width = 210 * kPointsPerMm, .height = 297 * kPointsPerMm, .error = {}};
const PaperSize kLetter{.name = "letter", .width = 612, .height = 792, .error = {}};

// Only error is set here: the name is empty and the width and height are 0, so callers must check
// error before using the size.
PaperSize failed(std::string why) {
    PaperSize size;
    size.error = std::move(why);
    return size;
}

// The name of the system's paper, empty when it names none, or nullopt when
// the library lacks the function that tells it. libpaper 2 (Debian 13) tells
// it through defaultpapername() and keeps the string; libpaper 1 (Debian 12)
// only through systempapername(), whose string is the caller's to free.
std::optional<std::string> systemPaperName(SharedLibrary& library, bool second) {
    if (second) {
        const auto named = library.function<decltype(::defaultpapername)>("defaultpapername");
        if (!named)
            return std::nullopt;
        const char* name = named();
        return name ? name : "";
    }
    const auto named = library.function<decltype(::systempapername)>("systempapername");
    if (!named)
        return std::nullopt;
    const char* given = named();
    std::string name = given ? given : "";
    std::free(const_cast<char*>(given));
    return name;
}

PaperSize systemPaper() {
    // Both libraries are static, so each is opened once, on the first call, and stays loaded.
    // libpaper 2 is preferred, and libpaper 1 is used only when 2 could not be opened.
    static SharedLibrary newer("libpaper.so.2", "libpaper2");
    static SharedLibrary older("libpaper.so.1", "libpaper1");
    SharedLibrary& library = newer.loaded() ? newer : older;
    // These lookups run before the loaded() check. On an unloaded library they return null and
    // leave its load error in place.
    const auto init = library.function<decltype(::paperinit)>("paperinit");
    const auto info = library.function<decltype(::paperinfo)>("paperinfo");
    const auto width = library.function<decltype(::paperpswidth)>("paperpswidth");
    const auto height = library.function<decltype(::paperpsheight)>("paperpsheight");
    // When neither library opened, both load errors are joined, since each names its own package.
    if (!library.loaded())
        return failed(newer.error() + "; " + older.error() +
                      " (or give --paper a4 or --paper letter)");
    if (!init || !info || !width || !height)
        return failed(library.error());
    init();
    // The chosen library's address decides which name function applies: defaultpapername for
    // libpaper 2, systempapername for libpaper 1.
    const std::optional<std::string> name = systemPaperName(library, &library == &newer);
    if (!name)
        return failed(library.error());
    // The system names no paper, so A4 is used.
    if (name->empty())
        return kA4;
    const struct paper* found = info(name->c_str());
    if (!found)
        return failed("the system's paper size '" + *name +
                      "' is unknown to libpaper; give --paper a4 or --paper letter");
    // paperpswidth and paperpsheight give PostScript points, the unit PaperSize holds.
    return {.name = *name, .width = width(found), .height = height(found), .error = {}};
}

} // namespace

// Only Paper::System touches libpaper. A4 and Letter are constants, so asking for them opens no
// library.
PaperSize paperSize(Paper paper) {
    switch (paper) {
    case Paper::A4:
        return kA4;
    case Paper::Letter:
        return kLetter;
    case Paper::System:
        break;
    }
    return systemPaper();
}

} // namespace keswold::slips
