// Makes one batch and writes it to a file the way Save does, so that the whole process can be timed
// beside other password generators (scripts/compare-pwgen.sh).
//
//   batch_to_file CLASSES COUNT LENGTH FILE
//
// CLASSES is any of the letters U (upper case), L (lower case), N (digits),
// S (symbols), E (extended), or "all" for every code; the key comes from the
// system's secure random source, as in Timer mode.
#include "export/password_file.h"
#include "generator/batch.h"
#include "generator/char_classes.h"
#include "random/draw_source.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>

using namespace keswold;

namespace {

int usage() {
    std::fputs("usage: batch_to_file CLASSES COUNT LENGTH FILE\n"
               "  CLASSES: letters of U L N S E (upper, lower, digits, symbols, extended),\n"
               "           or all; COUNT: 1 to 32767; LENGTH: 1 to 99\n",
               stderr);
    return 2;
}

bool readClasses(std::string_view text, AllowedCodes& allowed) {
    if (text == "all") {
        allowed = everyCode();
        return true;
    }
    ClassChoice choice;
    for (const char letter : text) {
        switch (letter) {
        case 'U':
            choice.upper = true;
            break;
        case 'L':
            choice.lower = true;
            break;
        case 'N':
            choice.numeric = true;
            break;
        case 'S':
            choice.symbols = true;
            break;
        case 'E':
            choice.extended = true;
            break;
        default:
            return false;
        }
    }
    allowed = allowedCodes(choice);
    return !text.empty();
}

bool readWhole(std::string_view text, int least, int most, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= least &&
           value <= most;
}

} // namespace

int main(int argc, char** argv) {
    AllowedCodes allowed;
    int count = 0;
    int length = 0;
    if (argc != 5 || !readClasses(argv[1], allowed) || !readWhole(argv[2], 1, 32767, count) ||
        !readWhole(argv[3], 1, 99, length))
        return usage();

    try {
        DrawSource source(DrawSource::systemKey());
        const auto passwords = makeBatch(count, length, allowed, source);

        const SaveResult saved = SaveListToFile(QString::fromLocal8Bit(argv[4]), passwords);
        if (!saved.saved) {
            std::fprintf(stderr, "%s: %s\n", argv[4], qPrintable(saved.reason));
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "batch_to_file: %s\n", error.what());
        return 1;
    }
    return 0;
}
