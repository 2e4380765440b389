#include "ui/byte_text.h"

namespace keswold {
namespace {

// Windows-1252 codes 128-159; 0 marks the five codes it leaves unassigned.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool unassigned(unsigned char byte) {
    return byte >= 128 && byte < 160 && !kHighControls[byte - 128];
}

} // namespace

QChar unicodeOfByte(unsigned char byte) {
    if (byte >= 128 && byte < 160 && kHighControls[byte - 128])
        return QChar(kHighControls[byte - 128]);
    return QChar(byte);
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
        else if (byte == 0xAD) // the soft hyphen draws nothing
            text[i] = QChar(0x2010);
        else if (unassigned(byte))
            text[i] = QChar(QChar::ReplacementCharacter);
        else
            text[i] = unicodeOfByte(byte);
    }
    return text;
}

} // namespace keswold
