// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/byte_text.h"

#include "text/windows1252.h"

namespace keswold {
namespace {

// The names of the control codes 0-31, as screen readers and the Unicode
// name aliases give them.
constexpr const char* kControlNames[32] = {
    "null",
    "start of heading",
    "start of text",
    "end of text",
    "end of transmission",
    "enquiry",
    "acknowledge",
    "bell",
    "backspace",
    "tab",
    "line feed",
    "vertical tab",
    "form feed",
    "carriage return",
    "shift out",
    "shift in",
    "data link escape",
    "device control one",
    "device control two",
    "device control three",
    "device control four",
    "negative acknowledge",
    "synchronous idle",
    "end of transmission block",
    "cancel",
    "end of medium",
    "substitute",
    "escape",
    "file separator",
    "group separator",
    "record separator",
    "unit separator",
};

// The name under which a reader must hear a byte, or nullptr for a byte it
// reads aloud by itself. The five bytes that Windows-1252 leaves unassigned
// stand for the Latin-1 controls of the same code, so they take those names.
const char* spokenName(unsigned char byte) {
    if (byte < 32)
        return kControlNames[byte];
    switch (byte) {
    case ' ':
        return "space";
    case 127:
        return "delete";
    case 0x81:
        return "high octet preset";
    case 0x8D:
        return "reverse line feed";
    case 0x8F:
        return "single shift three";
    case 0x90:
        return "device control string";
    case 0x9D:
        return "operating system command";
    case 0xA0:
        return "no-break space";
    case 0xAD:
        return "soft hyphen";
    default:
        return nullptr;
    }
}

} // namespace

QChar unicodeOfByte(unsigned char byte) {
    return QChar(unicodeOfWindows1252(byte));
}

QString unicodeText(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = unicodeOfByte(static_cast<unsigned char>(bytes[i]));
    return text;
}

QString visibleText(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 32)
            text[i] = QChar(0x2400 + byte);
        else if (byte == 127)
            text[i] = QChar(0x2421);
        else
            text[i] = unicodeOfByte(byte);
    }
    return text;
}

QString spokenText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    bool afterName = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (const char* name = spokenName(byte)) {
            if (!text.isEmpty())
                text += u' ';
            text += QLatin1String(name);
            afterName = true;
        } else {
            if (afterName)
                text += u' ';
            text += unicodeOfByte(byte);
            afterName = false;
        }
    }
    return text;
}

} // namespace keswold
