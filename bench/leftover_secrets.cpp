// SPDX-License-Identifier: GPL-3.0-or-later

// How many passwords of a replaced batch can still be found in the program's
// memory. Drives the real main window offscreen: Generate a batch, optionally
// Save it through the save dialog, Generate again, then search every writable
// mapping of this process for the first batch's passwords, as their bytes and
// as the UTF-16 text that Qt draws and speaks. Linux only (/proc/self/mem).
//
//   leftover_secrets [--save] [--scroll] [--length N] [--count N] [--then N]
// --scroll shows every entry of the first batch before the second Generate;
// --then makes the second batch N passwords (default: as many as the first),
// so that fewer of the first batch's blocks are reused and overwritten.
#include "support/offscreen_application.h"
#include "support/window_driver.h"
#include "ui/main_window.h"
#include "ui/password_list_model.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Memory of the measurement itself (the wanted passwords, the copy of each
// mapping being searched) is mapped apart and left out of the search, so that
// it cannot find itself.
struct Arena {
    unsigned char* base = nullptr;
    std::size_t size = 0;

    explicit Arena(std::size_t bytes) : size(bytes) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    ~Arena() {
        if (base)
            munmap(base, size);
    }
    bool overlaps(std::uintptr_t from, std::uintptr_t to) const {
        const auto start = reinterpret_cast<std::uintptr_t>(base);
        return from < start + size && start < to;
    }
};

// The wanted texts, each `width` bytes, side by side in an arena; hits()[i]
// counts the copies of text i.
struct Wanted {
    struct Key {
        std::uint64_t prefix;
        std::uint64_t index;
    };

    Arena texts;
    Arena found;
    Arena keys;     // the texts' first eight bytes, sorted
    Arena firstTwo; // a bit for each pair of bytes that some text starts with
    std::size_t count;
    std::size_t width;

    Wanted(std::size_t n, std::size_t w)
        : texts(n * w), found(n * sizeof(std::uint32_t)), keys(n * sizeof(Key)),
          firstTwo(65536 / 8), count(n), width(w) {}
    unsigned char* text(std::size_t i) const { return texts.base + i * width; }
    std::uint32_t* hits() const { return reinterpret_cast<std::uint32_t*>(found.base); }
    Key* sorted() const { return reinterpret_cast<Key*>(keys.base); }

    bool holds(std::uintptr_t from, std::uintptr_t to) const {
        return texts.overlaps(from, to) || found.overlaps(from, to) || keys.overlaps(from, to) ||
               firstTwo.overlaps(from, to);
    }

    // Call once every text is in place.
    void index() const {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t prefix = 0;
            std::memcpy(&prefix, text(i), 8);
            sorted()[i] = {prefix, i};
            const unsigned two = text(i)[0] | text(i)[1] << 8;
            firstTwo.base[two / 8] |= static_cast<unsigned char>(1u << (two % 8));
        }
        std::sort(sorted(), sorted() + count,
                  [](const Key& a, const Key& b) { return a.prefix < b.prefix; });
    }

    // Texts that turn up at least once, and the copies of all of them.
    std::pair<std::size_t, std::size_t> tally() const {
        std::size_t distinct = 0, copies = 0;
        for (std::size_t i = 0; i < count; ++i) {
            distinct += hits()[i] > 0;
            copies += hits()[i];
        }
        return {distinct, copies};
    }

    // Counts every wanted text that starts in bytes[0, starts) and ends
    // before `size`.
    void search(const unsigned char* bytes, std::size_t starts, std::size_t size) const {
        for (std::size_t at = 0; at < starts && at + width <= size; ++at) {
            const unsigned two = bytes[at] | bytes[at + 1] << 8;
            if (!(firstTwo.base[two / 8] & (1u << (two % 8))))
                continue;
            std::uint64_t prefix = 0;
            std::memcpy(&prefix, bytes + at, 8);
            const Key* k = std::lower_bound(
                sorted(), sorted() + count, prefix,
                [](const Key& key, std::uint64_t value) { return key.prefix < value; });
            for (; k != sorted() + count && k->prefix == prefix; ++k) {
                if (std::memcmp(bytes + at, text(k->index), width) == 0)
                    ++hits()[k->index];
            }
        }
    }
};

struct Region {
    std::uintptr_t from;
    std::uintptr_t to;
};

// Every writable mapping, read from /proc/self/maps into an arena so that the
// list itself is not heap memory made during the search.
std::size_t writableRegions(Region* out, std::size_t capacity) {
    const int fd = open("/proc/self/maps", O_RDONLY);
    if (fd < 0)
        return 0;
    static char text[1 << 20];
    std::size_t size = 0;
    for (ssize_t n; (n = read(fd, text + size, sizeof text - 1 - size)) > 0;)
        size += static_cast<std::size_t>(n);
    close(fd);
    text[size] = '\0';
    std::size_t regions = 0;
    for (char* line = text; *line && regions < capacity;) {
        char* end = std::strchr(line, '\n');
        if (end)
            *end = '\0';
        unsigned long from = 0, to = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &from, &to, perms) == 3 && perms[0] == 'r' &&
            perms[1] == 'w')
            out[regions++] = {from, to};
        if (!end)
            break;
        line = end + 1;
    }
    return regions;
}

void searchMemory(std::initializer_list<const Wanted*> wanted) {
    static Region regions[8192];
    const std::size_t n = writableRegions(regions, 8192);
    const int mem = open("/proc/self/mem", O_RDONLY);
    if (mem < 0) {
        std::fprintf(stderr, "cannot open /proc/self/mem\n");
        return;
    }
    constexpr std::size_t kPiece = 1 << 20;
    Arena copy(kPiece + 256);
    for (std::size_t r = 0; r < n; ++r) {
        const Region region = regions[r];
        bool ours = copy.overlaps(region.from, region.to);
        for (const Wanted* w : wanted)
            ours = ours || w->holds(region.from, region.to);
        if (ours)
            continue;
        // Each piece is read with a text's width more, so that no text is
        // cut in two; a text is counted in the piece where it starts.
        for (std::uintptr_t at = region.from; at < region.to; at += kPiece) {
            const std::size_t want = std::min<std::size_t>(kPiece + 256, region.to - at);
            const ssize_t got = pread(mem, copy.base, want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            const auto size = static_cast<std::size_t>(got);
            for (const Wanted* w : wanted)
                w->search(copy.base, kPiece, size);
        }
    }
    close(mem);
}

void runEventsUntilIdle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 200 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) {
    }
}

} // namespace

int main(int argc, char** argv) {
    bool save = false;
    bool scroll = false;
    int length = 10;
    int count = 1000;
    int then = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--save")
            save = true;
        else if (arg == "--scroll")
            scroll = true;
        else if (arg == "--then" && i + 1 < argc)
            then = std::atoi(argv[++i]);
        else if (arg == "--length" && i + 1 < argc)
            length = std::atoi(argv[++i]);
        else if (arg == "--count" && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: %s [--save] [--scroll] [--length N] [--count N] [--then N]\n",
                         argv[0]);
            return 2;
        }
    }
    if (length < 8 || length > 99) {
        std::fprintf(stderr, "the length must be 8 to 99 to find passwords reliably\n");
        return 2;
    }

    keswold::testing::OffscreenApplication app(argc, argv);
    QTemporaryDir dir;
    int found = 0;
    {
        keswold::MainWindow window([] {});
        window.show();
        const keswold::testing::WindowDriver driver(window);
        driver.field("txtLength")->setText(QString::number(length));
        driver.field("txtTotalPasswords")->setText(QString::number(count));
        auto* generate = driver.control<QPushButton>("cmdGenerate");
        runEventsUntilIdle();

        generate->click();
        runEventsUntilIdle();
        const auto& first = window.passwordList().passwords();
        Wanted bytes(first.size(), static_cast<std::size_t>(length));
        Wanted utf16(first.size(), 2 * static_cast<std::size_t>(length));
        for (std::size_t i = 0; i < first.size(); ++i) {
            std::memcpy(bytes.text(i), first[i].data(), bytes.width);
            for (std::size_t j = 0; j < first[i].size(); ++j) {
                // The batch holds upper- and lower-case letters only, whose
                // UTF-16 is the byte and a zero.
                utf16.text(i)[2 * j] = static_cast<unsigned char>(first[i][j]);
                utf16.text(i)[2 * j + 1] = 0;
            }
        }

        // A freed heap block starts with the allocator's own pointers, which
        // overwrite a password's first 16 bytes; the rest of it is found
        // here (for passwords long enough that the rest is telling).
        const std::size_t tailWidth = length >= 24 ? static_cast<std::size_t>(length) - 16 : 8;
        Wanted tails(length >= 24 ? first.size() : 0, tailWidth);
        for (std::size_t i = 0; i < tails.count; ++i)
            std::memcpy(tails.text(i), first[i].data() + 16, tails.width);
        bytes.index();
        utf16.index();
        tails.index();

        if (save) {
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    dialog->selectFile(dir.filePath("list.csv"));
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            });
            answer.start(10);
            driver.control<QPushButton>("Command1")->click();
            answer.stop();
            runEventsUntilIdle();
        }

        if (scroll) {
            auto* list = driver.control<QListView>("lstPasswords");
            QScrollBar* bar = list->verticalScrollBar();
            for (int at = bar->minimum(); at <= bar->maximum();
                 at += std::max(1, bar->pageStep())) {
                bar->setValue(at);
                list->viewport()->repaint();
            }
        }
        if (then >= 0)
            driver.field("txtTotalPasswords")->setText(QString::number(then));
        generate->click();
        runEventsUntilIdle();

        // The batch on show must be found, or the search finds nothing.
        const auto& second = window.passwordList().passwords();
        Wanted shown(std::min<std::size_t>(second.size(), 10), static_cast<std::size_t>(length));
        for (std::size_t i = 0; i < shown.count; ++i)
            std::memcpy(shown.text(i), second[i].data(), shown.width);
        shown.index();
        searchMemory({&shown, &utf16});
        if (shown.tally().first != shown.count) {
            std::fprintf(stderr, "the search does not find the batch on show\n");
            return 2;
        }
        std::fill_n(utf16.hits(), utf16.count, 0u);

        searchMemory({&bytes, &utf16, &tails});
        const auto [asBytes, byteCopies] = bytes.tally();
        const auto [asText, textCopies] = utf16.tally();
        const auto [asTails, tailCopies] = tails.tally();
        std::printf("%s, %zu passwords of %d: found whole as bytes %zu (%zu copies), as UTF-16 "
                    "%zu (%zu copies); without their first 16 bytes %zu (%zu copies)\n",
                    save ? "with Save" : "without Save", bytes.count, length, asBytes, byteCopies,
                    asText, textCopies, asTails, tailCopies);
        found = static_cast<int>(asBytes + asText + asTails);
    }
    return found > 0 ? 1 : 0;
}
