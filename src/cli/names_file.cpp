// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/names_file.h"

#include "cli/account_name.h"
#include "cli/exit_status.h"
#include "cli/formats/htpasswd.h"
#include "cli/formats/ldap_names.h"
#include "cli/formats/postgres.h"
#include "files/input_file.h"
#include "text/utf8.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace keswold::cli {
namespace {

// The first control code in the name, as its number, or -1: C0 and DEL, and
// C1 (0x80 to 0x9F) as a raw byte or as UTF-8. A byte that continues a UTF-8
// sequence is part of its character, not a code of its own.
int controlCode(std::string_view name) {
    // When decodeUtf8 gives length 0, the byte at `at` is taken alone as the code and skipped by
    // one. For example, a raw 0x85 is returned as 0x85, and "\xC2\x85" decodes to U+0085 and is
    // returned too, while "\xC3\xA9" (U+00E9) passes.
    for (std::size_t at = 0; at < name.size();) {
        const auto [character, length] = decodeUtf8(name.substr(at));
        const char32_t code = length == 0 ? static_cast<unsigned char>(name[at]) : character;
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F))
            return static_cast<int>(code);
        at += length == 0 ? 1 : length;
    }
    return -1;
}

// Writes exactly two capital hex digits, so `code` must be 0 to 255; controlCode only returns
// values up to 0x9F. For example, 0x1B gives "0x1B".
std::string hexByte(int code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("0x") + kHex[code >> 4] + kHex[code & 15];
}

// The result carries no names, only the status and the one-line reason; callers check status
// before using names.
NamesRead refused(int status, std::string error) {
    NamesRead read;
    read.status = status;
    read.error = std::move(error);
    return read;
}

// Why chpasswd would not match the name to its account, or empty: it takes
// each line up to the ':' as it stands, and the last line for a name wins.
std::string chpasswdFault(std::string_view name) {
    // The name must not be empty, because front() and back() are read; readNames refuses empty
    // names before calling this.
    if (name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return "a chpasswd name cannot hold ':' or NUL";
    if (name.find('\t') != std::string_view::npos)
        return "a tab in the name";
    if (name.find('\r') != std::string_view::npos)
        return "a CR inside the line";
    if (name.front() == ' ' || name.back() == ' ')
        return "a blank before or after the name";
    return {};
}

} // namespace

// The whole file is read into `text` first, and then the lines are checked in order. The first
// fault on any line ends the read, so a file is either taken whole or refused with a single
// message.
NamesRead readNames(const std::string& path, Format format) {
    std::string text;
    std::string why;
    // A negative descriptor means `why` holds the system's reason, which is reported as a file
    // error.
    const int fd = openInput(path, why);
    if (fd < 0)
        return refused(kFileError, path + ": " + why);
    // /dev/zero or a huge file is not read to its end: past this, no batch
    // can use it.
    constexpr std::size_t kMostBytes = 3 + kMostNames * (kLongestName + 2);
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried, not reported as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // errno is saved before close(), which may overwrite it.
            const int error = errno;
            close(fd);
            return refused(kFileError, path + ": " + std::strerror(error));
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        // The check runs after each append, so at most one buffer past the limit is ever held.
        if (text.size() > kMostBytes) {
            close(fd);
            return refused(kUsageError, "--names " + path + ": more than a batch can use (" +
                                            std::to_string(kMostNames) + " names of at most " +
                                            std::to_string(kLongestName) + " bytes)");
        }
    }
    close(fd);

    NamesRead read;
    // The keys are views into `text`, which stays alive until readNames returns. Htpasswd and the
    // chpasswd-like formats are different formats, so the two insertions into lineOf never run for
    // the same name.
    std::unordered_map<std::string_view, std::size_t> lineOf; // chpasswd names seen
    // Keys here are ldapNameKey's form of a name, so two lines that differ only in ways the
    // directory ignores collide.
    std::unordered_map<std::string, std::size_t> entryOf;     // a directory's, as it compares
    std::size_t lineNumber = 0;
    // A byte-order mark, which some editors put first, is no part of a name.
    const std::size_t first = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // A final "\n" adds no empty line, because `start` reaches size() after it. Inside the file,
    // "a\n\nb" gives an empty second line, which is refused.
    for (std::size_t start = first; start < text.size();) {
        ++lineNumber;
        std::size_t end = text.find('\n', start);
        // `next` is computed before `end` is replaced, so the last line without a line end still
        // moves `start` to size().
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        std::string_view name(text.data() + start, end - start);
        // Only one CR is removed. "a\r\r\n" leaves "a\r", which the format checks or the
        // control-code check then refuse.
        if (name.ends_with('\r'))
            name.remove_suffix(1);
        start = next;

        const std::string where = path + " line " + std::to_string(lineNumber);
        // This check comes before the format checks, which rely on a name that is not empty.
        if (name.empty())
            return refused(kUsageError, where + ": an empty name");
        if (name.size() > kLongestName)
            return refused(kUsageError, where + ": a name longer than " +
                                            std::to_string(kLongestName) + " bytes");
        if (format == Format::Chpasswd || format == Format::CloudInit) {
            if (const std::string fault = chpasswdFault(name); !fault.empty())
                return refused(kUsageError, where + ": " + fault);
        }
        if (format == Format::Htpasswd) {
            if (const std::string fault = htpasswdNameFault(name); !fault.empty())
                return refused(kUsageError, where + ": " + fault);
            // Htpasswd keeps the first entry for a name, so a repeat is refused, naming the
            // earlier line.
            if (const auto [seen, added] = lineOf.emplace(name, lineNumber); !added)
                return refused(kUsageError,
                               where + ": the name is on line " + std::to_string(seen->second) +
                                   " too, and the web server would check only the first");
        }
        if (format == Format::Postgres)
            if (const std::string fault = postgresNameFault(name); !fault.empty())
                return refused(kUsageError, where + ": " + fault);
        if (format == Format::Ldif) {
            if (!isUtf8(name))
                return refused(kUsageError,
                               where + ": not UTF-8 text, which a directory's names are");
            std::string error;
            const std::optional<std::string> key = ldapNameKey(name, error);
            // A failure to compute the key is reported against the file, with status kFileError,
            // not against the line.
            if (!key)
                return refused(kFileError, path + ": " + error);
            if (key->empty())
                return refused(kUsageError,
                               where + ": blanks only, which a directory does not take as a name");
            if (const auto [seen, added] = entryOf.emplace(*key, lineNumber); !added)
                return refused(kUsageError,
                               where + ": the directory takes the name for the one on line " +
                                   std::to_string(seen->second) +
                                   " (it ignores case, blanks at either end and the ways "
                                   "Unicode has of writing one letter), and the second change "
                                   "would undo the first");
        }
        // In these formats the later line for a name overrides the earlier one, so a repeat is
        // refused, naming the line where it first appeared.
        if (format == Format::Chpasswd || format == Format::CloudInit || format == Format::Postgres)
            if (const auto [seen, added] = lineOf.emplace(name, lineNumber); !added)
                return refused(kUsageError,
                               where + ": the name is on line " + std::to_string(seen->second) +
                                   " too, and " +
                                   (format == Format::Postgres ? "PostgreSQL" : "chpasswd") +
                                   " would keep only the last");
        // No account name holds one, and a terminal would act on it.
        if (const int code = controlCode(name); code >= 0)
            return refused(kUsageError, where + ": a control code (" + hexByte(code) +
                                            ") in the name, which no account name holds");
        // This runs only after the control-code check, so useradd's reasons are given for names
        // that are already free of control codes.
        if (format == Format::Chpasswd || format == Format::CloudInit)
            if (const std::string fault = accountNameFault(name); !fault.empty())
                return refused(kUsageError, where + ": useradd refuses the name '" +
                                                std::string(name) + "': " + fault);
        if ((format == Format::Json || format == Format::CloudInit) && !isUtf8(name))
            return refused(kUsageError, where + ": not UTF-8 text, which " +
                                            (format == Format::Json ? "json" : "cloud-init") +
                                            " needs");
        // The 32768th name is refused, but only after it has passed every check above.
        if (read.names.size() == kMostNames)
            return refused(kUsageError,
                           path + ": more than " + std::to_string(kMostNames) + " names");
        // The view is copied into a string, because `text` is freed when the function returns.
        read.names.emplace_back(name);
    }
    // An empty file, or one that holds only a byte-order mark, never enters the loop and ends up
    // here.
    if (read.names.empty())
        return refused(kUsageError, path + ": no names in the file");
    return read;
}

} // namespace keswold::cli
