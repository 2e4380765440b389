// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/output_format.h"

#include "cli/formats/htpasswd.h"
#include "cli/formats/ldif.h"
#include "cli/formats/postgres.h"
#include "text/utf8.h"
#include "text/windows1252.h"

namespace keswold::cli {
namespace {

// "\\xNN" or "\\uNNNN": `code` in `digits` capital hex digits after `letter`.
std::string hexEscape(char letter, char32_t code, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escape{'\\', letter};
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        escape += kHex[(code >> shift) & 15];
    return escape;
}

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
                out_.append(hexEscape('u', code, 4));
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
    // control codes escaped, so that no text can end the string. So are the
    // characters a YAML 1.1 reader takes for a line break (U+2028, U+2029),
    // refuses outright (U+FFFE, U+FFFF) or may drop (a byte-order mark).
    void yamlString(std::string_view text) {
        out_.append('"');
        for (std::size_t at = 0; at < text.size();) {
            const auto [decoded, length] = decodeUtf8(text.substr(at));
            const std::size_t taken = length == 0 ? 1 : length;
            const char32_t code = length == 0 ? static_cast<unsigned char>(text[at]) : decoded;
            if (code == '"' || code == '\\') {
                out_.append('\\');
                out_.append(static_cast<char>(code));
            } else if (length != 0 && (code < 0x20 || (code >= 0x7F && code <= 0x9F))) {
                out_.append(hexEscape('x', code, 2));
            } else if (code == 0x2028 || code == 0x2029) {
                out_.append(code == 0x2028 ? "\\L" : "\\P");
            } else if (code == 0xFEFF || code == 0xFFFE || code == 0xFFFF) {
                out_.append(hexEscape('u', code, 4));
            } else {
                out_.append(text.substr(at, taken));
            }
            at += taken;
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

// cloud-init's users: the image's own default user first (left out, cloud-init
// would not make it, and the machine would lose the cloud's SSH key and sudo),
// then each named user with the hash of its password, able to log in with it.
// A change at first login is the chpasswd module's expire, which acts on the
// users of its own list only.
void writeCloudInit(const std::vector<std::string>& names, const std::vector<std::string>& hashes,
                    const OutputStyle& style, BufferedOutput& out) {
    Writer writer(style, out);
    const auto line = [&](std::string_view text) {
        writer.raw(text);
        writer.lineEnd();
    };
    const auto field = [&](std::string_view key, std::string_view text) {
        writer.raw(key);
        writer.yamlString(text);
        writer.lineEnd();
    };
    line("#cloud-config");
    line("users:");
    line("  - default");
    for (std::size_t i = 0; i < names.size(); ++i) {
        field("  - name: ", names[i]);
        field("    hashed_passwd: ", hashes[i]);
        line("    lock_passwd: false");
    }
    if (!style.expire)
        return;
    line("chpasswd:");
    line("  expire: true");
    line("  users:");
    for (std::size_t i = 0; i < names.size(); ++i) {
        field("    - name: ", names[i]);
        field("      password: ", hashes[i]);
        line("      type: hash");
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
    case Format::Htpasswd:
        writeHtpasswd(names, hashes, style.crlf, out);
        return;
    case Format::Postgres:
        writePostgres(names, hashes, out);
        return;
    case Format::Ldif:
        writeLdif(names, hashes, style.ldapBase, style.crlf, out);
        return;
    }
}

} // namespace keswold::cli
