// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/formats/ldap_dn.h"

#include "text/utf8.h"

namespace keswold::cli {
namespace {

bool isAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The characters a backslash may escape as they are.
bool isEscapable(char c) {
    return std::string_view(" \"#+,;<=>\\").find(c) != std::string_view::npos;
}

// Reads a DN from the front, one part at a time; each step returns the
// fault, or empty.
class DnReader {
  public:
    explicit DnReader(std::string_view text) : text_(text) {}

    std::vector<std::string> values; // the attribute values read so far

    std::string read() {
        if (text_.find_first_not_of(' ') == std::string_view::npos)
            return "it is empty, and the users' entries need a parent entry";
        for (;;) {
            if (std::string fault = typeAndValue(); !fault.empty())
                return fault;
            if (at_ == text_.size())
                return {};
            const char separator = text_[at_++];
            if (at_ == text_.size() || text_.find_first_not_of(' ', at_) == std::string_view::npos)
                return std::string("nothing follows the last '") + separator + "'";
        }
    }

  private:
    void skipBlanks() {
        while (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
    }

    // The letters, digits and hyphens of a short name or an option.
    void skipKeyCharacters() {
        while (at_ < text_.size() &&
               (isAlpha(text_[at_]) || isDigit(text_[at_]) || text_[at_] == '-'))
            ++at_;
    }

    // A short name (with any ;options) or a dotted number such as 2.5.4.10.
    std::string attributeType() {
        const std::size_t start = at_;
        if (at_ < text_.size() && isAlpha(text_[at_])) {
            skipKeyCharacters();
            while (at_ < text_.size() && text_[at_] == ';') {
                ++at_;
                skipKeyCharacters();
            }
            return {};
        }
        int numbers = 0;
        while (at_ < text_.size() && isDigit(text_[at_])) {
            const std::size_t first = at_;
            while (at_ < text_.size() && isDigit(text_[at_]))
                ++at_;
            if (text_[first] == '0' && at_ - first > 1)
                return "a number in an attribute type starts with 0";
            ++numbers;
            if (at_ == text_.size() || text_[at_] != '.')
                break;
            ++at_;
        }
        if (numbers >= 2 && text_[at_ - 1] != '.')
            return {};
        at_ = start;
        return at_ == text_.size() || text_[at_] == '='
                   ? std::string("an attribute type is missing before '='")
                   : "no attribute type such as dc or o where '" + std::string(text_.substr(at_)) +
                         "' starts";
    }

    // A value up to an unescaped separator, or one in quotes as RFC 1779
    // wrote it, which OpenLDAP still reads.
    std::string value() {
        if (at_ < text_.size() && text_[at_] == '#')
            return "a value in BER ('#' and hexadecimal digits), which OpenLDAP does not take "
                   "in a DN; write the text, escaping a '#' first as \\#";
        std::string bytes;    // the value as the server reads it
        std::size_t kept = 0; // its length without unescaped blanks at the end
        const bool quoted = at_ < text_.size() && text_[at_] == '"';
        if (quoted) {
            for (++at_;; ++at_) {
                if (at_ == text_.size())
                    return "a quoted value has no closing '\"'";
                if (text_[at_] == '"')
                    break;
                if (std::string fault = character(bytes); !fault.empty())
                    return fault;
            }
            ++at_;
            kept = bytes.size();
            skipBlanks();
            if (!valueEnds())
                return "a quoted value must be followed by ',' or '+'";
        }
        for (; !valueEnds(); ++at_) {
            const char c = text_[at_];
            if (c == '"' || c == '<' || c == '>')
                return std::string("a '") + c + "' in a value must be escaped as \\" + c;
            if (std::string fault = character(bytes); !fault.empty())
                return fault;
            if (c != ' ')
                kept = bytes.size();
        }
        bytes.resize(kept);
        if (bytes.empty())
            return "a value is empty";
        if (!isUtf8(bytes))
            return "a value is not UTF-8 text";
        values.push_back(std::move(bytes));
        return {};
    }

    // The character at at_ added to `bytes`: itself, or the one a backslash
    // escapes, at_ left on its last byte.
    std::string character(std::string& bytes) {
        if (text_[at_] != '\\') {
            bytes += text_[at_];
        } else if (at_ + 1 < text_.size() && isEscapable(text_[at_ + 1])) {
            bytes += text_[++at_];
        } else if (at_ + 2 < text_.size() && hexDigit(text_[at_ + 1]) >= 0 &&
                   hexDigit(text_[at_ + 2]) >= 0) {
            bytes += static_cast<char>(hexDigit(text_[at_ + 1]) * 16 + hexDigit(text_[at_ + 2]));
            at_ += 2;
        } else {
            return "a '\\' must be followed by a special character or two hexadecimal digits";
        }
        return {};
    }

    // At the end, or at a ',' or ';' between names or a '+' between values.
    bool valueEnds() const {
        return at_ == text_.size() || text_[at_] == ',' || text_[at_] == ';' || text_[at_] == '+';
    }

    std::string typeAndValue() {
        skipBlanks();
        if (std::string fault = attributeType(); !fault.empty())
            return fault;
        skipBlanks();
        if (at_ == text_.size() || text_[at_] != '=')
            return "an attribute type must be followed by '='";
        ++at_;
        skipBlanks();
        return value();
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

std::string ldapDnFault(std::string_view dn) {
    return DnReader(dn).read();
}

std::optional<std::vector<std::string>> ldapDnValues(std::string_view dn) {
    DnReader reader(dn);
    if (!reader.read().empty())
        return std::nullopt;
    return std::move(reader.values);
}

std::string escapedDnValue(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool edge = (i == 0 && (c == ' ' || c == '#')) || (i + 1 == value.size() && c == ' ');
        if (edge || std::string_view("\"+,;<=>\\").find(c) != std::string_view::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace keswold::cli
