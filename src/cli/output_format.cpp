// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/output_format.h"

#include "text/windows1252.h"

namespace keswold::cli {
namespace {

class Writer {
  public:
    Writer(const OutputStyle& style, BufferedOutput& out) : style_(style), out_(out) {}

    void lineEnd() { out_.append(style_.crlf ? std::string_view("\r\n") : std::string_view("\n")); }

    // Password bytes, as UTF-8 when asked.
    void password(std::string_view bytes) {
        if (!style_.utf8) {
            out_.append(bytes);
            return;
        }
        for (const char c : bytes)
            byte(static_cast<unsigned char>(c));
    }

    // RFC 4180: a field holding a comma, a quote, CR or LF is quoted, and its
    // quotes doubled.
    void csvField(std::string_view text, bool isPassword) {
        if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
            isPassword ? password(text) : out_.append(text);
            return;
        }
        out_.append('"');
        for (std::size_t start = 0;;) {
            const std::size_t quote = text.find('"', start);
            const std::string_view run = text.substr(start, quote - start);
            isPassword ? password(run) : out_.append(run);
            if (quote == std::string_view::npos)
                break;
            out_.append("\"\"");
            start = quote + 1;
        }
        out_.append('"');
    }

    // A JSON string. Password bytes go through Windows-1252 to UTF-8; names
    // are UTF-8 already. Control codes are escaped, so the text stays valid
    // and visible.
    void jsonString(std::string_view text, bool isPassword) {
        out_.append('"');
        for (const char c : text) {
            const auto code = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_.append('\\');
                out_.append(c);
            } else if (code < 0x20 || code == 0x7F ||
                       (isPassword && !isAssignedInWindows1252(code))) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                const char escape[] = {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 15]};
                out_.append(std::string_view(escape, sizeof escape));
            } else if (isPassword) {
                byte(code);
            } else {
                out_.append(c);
            }
        }
        out_.append('"');
    }

    void raw(std::string_view text) { out_.append(text); }

    // A YAML double-quoted scalar of UTF-8 text: quotes, backslashes and
    // control codes escaped, so that no text can end the string.
    void yamlString(std::string_view text) {
        out_.append('"');
        for (const char c : text) {
            const auto code = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_.append('\\');
                out_.append(c);
            } else if (code < 0x20 || code == 0x7F) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                const char escape[] = {'\\', 'x', kHex[code >> 4], kHex[code & 15]};
                out_.append(std::string_view(escape, sizeof escape));
            } else {
                out_.append(c);
            }
        }
        out_.append('"');
    }

  private:
    void byte(unsigned char code) {
        char utf8[3];
        out_.append(std::string_view(utf8, utf8OfWindows1252(code, utf8)));
    }

    const OutputStyle& style_;
    BufferedOutput& out_;
};

void writePlain(const std::vector<std::string>& passwords, const OutputStyle& style,
                BufferedOutput& out) {
    Writer writer(style, out);
    for (const std::string& password : passwords) {
        writer.password(password);
        writer.lineEnd();
    }
}

// cloud-init's users: each named user with the hash of its password, able
// to log in with it.
void writeCloudInit(const std::vector<std::string>& names, const std::vector<std::string>& hashes,
                    const OutputStyle& style, BufferedOutput& out) {
    Writer writer(style, out);
    writer.raw("#cloud-config");
    writer.lineEnd();
    writer.raw("users:");
    writer.lineEnd();
    for (std::size_t i = 0; i < names.size(); ++i) {
        writer.raw("  - name: ");
        writer.yamlString(names[i]);
        writer.lineEnd();
        writer.raw("    hashed_passwd: ");
        writer.yamlString(hashes[i]);
        writer.lineEnd();
        writer.raw("    lock_passwd: false");
        writer.lineEnd();
    }
}

} // namespace

void formatBatch(const std::vector<std::string>& passwords, const std::vector<std::string>& names,
                 const OutputStyle& style, BufferedOutput& out,
                 const std::vector<std::string>& hashes) {
    const bool named = !names.empty();
    const bool hashed = !hashes.empty();
    switch (style.format) {
    case Format::Plain:
        writePlain(hashed ? hashes : passwords,
                   OutputStyle{.crlf = style.crlf, .utf8 = style.utf8 && !hashed}, out);
        return;
    case Format::Csv: {
        Writer writer(style, out);
        writer.raw(named ? "name,password" : "password");
        writer.raw(hashed ? ",hash" : "");
        writer.lineEnd();
        for (std::size_t i = 0; i < passwords.size(); ++i) {
            if (named) {
                writer.csvField(names[i], false);
                writer.raw(",");
            }
            writer.csvField(passwords[i], true);
            if (hashed) {
                writer.raw(",");
                writer.csvField(hashes[i], false);
            }
            writer.lineEnd();
        }
        return;
    }
    case Format::Json: {
        OutputStyle utf8 = style;
        utf8.utf8 = true;
        Writer writer(utf8, out);
        writer.raw("[");
        writer.lineEnd();
        for (std::size_t i = 0; i < passwords.size(); ++i) {
            writer.raw("  ");
            if (named || hashed) {
                writer.raw("{");
                if (named) {
                    writer.raw("\"name\": ");
                    writer.jsonString(names[i], false);
                    writer.raw(", ");
                }
                writer.raw("\"password\": ");
                writer.jsonString(passwords[i], true);
                if (hashed) {
                    writer.raw(", \"hash\": ");
                    writer.jsonString(hashes[i], false);
                }
                writer.raw("}");
            } else {
                writer.jsonString(passwords[i], true);
            }
            if (i + 1 < passwords.size())
                writer.raw(",");
            writer.lineEnd();
        }
        writer.raw("]");
        writer.lineEnd();
        return;
    }
    case Format::Chpasswd: {
        Writer writer(style, out);
        for (std::size_t i = 0; i < passwords.size(); ++i) {
            writer.raw(names[i]);
            writer.raw(":");
            hashed ? writer.raw(hashes[i]) : writer.password(passwords[i]);
            writer.lineEnd();
        }
        return;
    }
    case Format::CloudInit:
        writeCloudInit(names, hashes, style, out);
        return;
    }
}

} // namespace keswold::cli
