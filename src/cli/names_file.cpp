#include "cli/names_file.h"

#include "cli/exit_status.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace keswold::cli {
namespace {

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0; // continuation bytes after the lead
        char32_t code = lead;
        char32_t least = 0; // the smallest code that needs this many bytes
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
            least = 0x10000;
        } else if (lead >= 0x80) {
            return false;
        }
        if (extra > text.size() - i - 1)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

NamesRead refused(int status, std::string error) {
    NamesRead read;
    read.status = status;
    read.error = std::move(error);
    return read;
}

} // namespace

NamesRead readNames(const std::string& path, Format format) {
    std::string text;
    const int fd = path == "-" ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return refused(kFileError, path + ": " + std::strerror(errno));
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            return refused(kFileError, path + ": " + std::strerror(error));
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);

    NamesRead read;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        ++lineNumber;
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        std::string_view name(text.data() + start, end - start);
        if (name.ends_with('\r'))
            name.remove_suffix(1);
        start = next;

        const std::string where = path + " line " + std::to_string(lineNumber);
        if (name.empty())
            return refused(kUsageError, where + ": an empty name");
        if (format == Format::Chpasswd &&
            (name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos))
            return refused(kUsageError, where + ": a chpasswd name cannot hold ':' or NUL");
        if (format == Format::Json && !isUtf8(name))
            return refused(kUsageError, where + ": not UTF-8 text, which json needs");
        if (read.names.size() == 32767)
            return refused(kUsageError, path + ": more than 32767 names");
        read.names.emplace_back(name);
    }
    if (read.names.empty())
        return refused(kUsageError, path + ": no names in the file");
    return read;
}

} // namespace keswold::cli
