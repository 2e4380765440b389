// SPDX-License-Identifier: GPL-3.0-or-later

// Soak: the largest batch made again and again through the real window on
// Qt's offscreen platform, and saved every tenth time, must not leave the
// program holding more memory. Prints the resident memory after the first,
// the tenth and the last batch, and fails when it grew by more than 1 MB
// from the tenth to the last.
//
//   keswold_soak [count [batches]]      count 1-32000 (default 32000),
//                                       batches (default 200)
#include "export/password_file.h"
#include "support/offscreen_application.h"
#include "support/process_status.h"
#include "support/window_driver.h"
#include "ui/main_window.h"
#include "ui/password_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kLength = 99; // the longest password the length field allows
constexpr long kAllowedGrowthKiB = 1024;
// Growth is counted from the end of this batch. Until then the heap is still
// finding its size: a new batch is made while the list holds the old one, so
// the second batch needs room the first did not, and glibc moves the batch's
// large buffers from mmap into the heap once it has seen them freed. The
// tenth batch is also the first one saved.
constexpr long kSettledAfter = 10;

// VmRSS, in KiB; -1 when it cannot be read.
long residentKiB() {
    return keswold::testing::selfStatusKiB("VmRSS");
}

// The count as the four-character count field can hold it: plain digits up
// to 9999, whole thousands beyond ("32e3").
QString countText(long count) {
    if (count >= 1 && count <= 9999)
        return QString::number(count);
    if (count > 9999 && count <= 32000 && count % 1000 == 0)
        return QString::number(count / 1000) + "e3";
    return {};
}

bool readArgument(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    long count = 32000;
    long batches = 200;
    if (argc > 3 || (argc > 1 && !readArgument(argv[1], count)) ||
        (argc > 2 && !readArgument(argv[2], batches)) || countText(count).isEmpty() ||
        batches < 1) {
        std::fprintf(stderr,
                     "usage: %s [count [batches]]\n"
                     "  count: 1-9999, or whole thousands up to 32000 (default 32000)\n"
                     "  batches: 1 or more (default 200)\n",
                     argv[0]);
        return 2;
    }

    int qtArgc = 1;
    keswold::testing::OffscreenApplication app(qtArgc, argv);

    int beeps = 0;
    keswold::MainWindow window([&beeps] { ++beeps; });
    window.show();
    const keswold::testing::WindowDriver driver(window);
    driver.field("txtLength")->setText(QString::number(kLength));
    driver.field("txtTotalPasswords")->setText(countText(count));
    auto* generate = driver.control<QPushButton>("cmdGenerate");

    QTemporaryDir folder;
    const QString path = folder.filePath("passwords.csv");
    const auto expectedBytes = static_cast<qint64>(count) * (kLength + 2);

    long first = 0;
    long settled = 0;
    QElapsedTimer timer;
    timer.start();
    for (long batch = 1; batch <= batches; ++batch) {
        generate->click();
        // Lets the list lay out and draw the new batch, as it would on screen.
        QCoreApplication::processEvents();

        const auto& passwords = window.passwordList().passwords();
        if (beeps != 0 || passwords.size() != static_cast<std::size_t>(count) ||
            passwords.back().size() != kLength) {
            std::fprintf(stderr, "batch %ld: %zu passwords, %d beeps\n", batch, passwords.size(),
                         beeps);
            return 1;
        }
        if (batch % 10 == 0) {
            const keswold::SaveResult saved = keswold::SaveListToFile(path, passwords);
            if (!saved.saved || QFileInfo(path).size() != expectedBytes) {
                std::fprintf(stderr, "batch %ld: not saved: %s\n", batch, qPrintable(saved.reason));
                return 1;
            }
        }
        if (batch == 1)
            first = residentKiB();
        if (batch == std::min(kSettledAfter, batches))
            settled = residentKiB();
    }
    const long last = residentKiB();
    const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;

    std::printf("%ld batches of %ld passwords of %d characters, saved every tenth time, "
                "in %.1f s (%.0f ms a batch)\n",
                batches, count, kLength, seconds, 1000.0 * seconds / static_cast<double>(batches));
    std::printf("resident memory after batch 1: %ld KiB, after batch %ld: %ld KiB, "
                "after batch %ld: %ld KiB\n",
                first, std::min(kSettledAfter, batches), settled, batches, last);
    std::printf(
        "grown by %ld KiB since batch %ld (at most %ld allowed), by %ld KiB since batch 1\n",
        last - settled, std::min(kSettledAfter, batches), kAllowedGrowthKiB, last - first);
    if (first < 0 || settled < 0 || last < 0) {
        std::fprintf(stderr, "cannot read VmRSS from /proc/self/status\n");
        return 1;
    }
    return last - settled > kAllowedGrowthKiB ? 1 : 0;
}
