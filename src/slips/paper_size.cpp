#include "slips/paper_size.h"

#include "process/shared_library.h"

#include <paper.h>

#include <cstdlib>

namespace keswold::slips {

namespace {

constexpr double kPointsPerMm = 72 / 25.4;
const PaperSize kA4{
    .name = "a4", .width = 210 * kPointsPerMm, .height = 297 * kPointsPerMm, .error = {}};
const PaperSize kLetter{.name = "letter", .width = 612, .height = 792, .error = {}};

// libpaper 2 (Debian 13) keeps the functions of libpaper 1 (Debian 12) under
// a new name; systempapername() hands back a string of its own in 2, and one
// for the caller to free in 1.
PaperSize failed(std::string why) {
    PaperSize size;
    size.error = std::move(why);
    return size;
}

PaperSize systemPaper() {
    static SharedLibrary newer("libpaper.so.2", "libpaper2");
    static SharedLibrary older("libpaper.so.1", "libpaper1");
    SharedLibrary& library = newer.loaded() ? newer : older;
    const auto init = library.function<decltype(::paperinit)>("paperinit");
    const auto systemName = library.function<decltype(::systempapername)>("systempapername");
    const auto info = library.function<decltype(::paperinfo)>("paperinfo");
    const auto width = library.function<decltype(::paperpswidth)>("paperpswidth");
    const auto height = library.function<decltype(::paperpsheight)>("paperpsheight");
    if (!library.loaded())
        return failed(newer.error() + "; " + older.error() +
                      " (or give --paper a4 or --paper letter)");
    if (!init || !systemName || !info || !width || !height)
        return failed(library.error());
    init();
    const char* given = systemName();
    const std::string name = given ? given : "";
    if (given && &library == &older)
        std::free(const_cast<char*>(given));
    if (name.empty())
        return kA4;
    const struct paper* found = info(name.c_str());
    if (!found)
        return failed("the system's paper size '" + name +
                      "' is unknown to libpaper; give --paper a4 or --paper letter");
    return {.name = name, .width = width(found), .height = height(found), .error = {}};
}

} // namespace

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
