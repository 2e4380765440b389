// SPDX-License-Identifier: GPL-3.0-or-later

// A whole Generate through the real window on Qt's offscreen platform. Each
// input pastes fuzzed text into the three fields, clicks the boxes and the
// seeding option into fuzzed states and clicks Generate. Checked: the fields
// keep at most what they hold and the length field a whole number from -9 to
// 99; Generate is enabled exactly when a box is ticked; a zero length or
// count gives one beep and changes nothing; otherwise the seed field holds
// the text form of its number and the list holds count passwords of length
// bytes, every byte one the ticked classes allow (any but 255 under Use All),
// each shown as one character; Seed mode repeats its batch.
#include "fuzz_check.h"

#include "support/offscreen_application.h"
#include "support/window_driver.h"
#include "text/numeric_text.h"
#include "ui/main_window.h"
#include "ui/password_list_model.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

using keswold::readNumber;
using keswold::roundToInt16;
using keswold::textForm;
using keswold::fuzz::quoted;
using keswold::testing::kClassBoxes;
using keswold::testing::kUseAllBox;

namespace {

// Batches are kept small so that the fuzzer tries many of them.
constexpr int kMaxCount = 50;

// The codes of each class, written out again here so that the program's own
// table is checked against them.
bool inClass(int box, int code) {
    switch (box) {
    case 0:
        return code >= 'A' && code <= 'Z';
    case 1:
        return code >= 'a' && code <= 'z';
    case 2:
        return code >= '0' && code <= '9';
    case 3:
        return (code >= 33 && code <= 47) || (code >= 58 && code <= 64);
    default:
        return code >= 128 && code <= 255;
    }
}

struct Harness {
    int beeps = 0;
    keswold::MainWindow window{[this] { ++beeps; }};
    keswold::testing::WindowDriver driver{
        window, [](const char* name) { FUZZ_CHECK(false, std::string("no control ") + name); }};

    // Pasting over the whole field: the field keeps what fits.
    void paste(const char* name, const std::string& text) const {
        driver.replaceText(name,
                           QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
};

Harness* harness = nullptr;

std::string text(const QLineEdit* field) {
    return field->text().toStdString();
}

bool isFieldNumber(const std::string& text) {
    const double number = readNumber(text);
    return textForm(number) == text && number == static_cast<int>(number) && number >= -9 &&
           number <= 99;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "generate_fuzz";
    static char* argv[] = {name, nullptr};
    static auto* app = new keswold::testing::OffscreenApplication(argc, argv);
    harness = new Harness;
    harness->window.show();
    std::atexit([] {
        delete harness;
        delete app;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Harness& h = *harness;

    std::array<bool, 5> classes{};
    for (bool& ticked : classes)
        ticked = input.ConsumeBool();
    const bool useAll = input.ConsumeBool();
    const bool seedMode = input.ConsumeBool();
    const std::string lengthText = input.ConsumeRandomLengthString(16);
    const std::string countText = input.ConsumeRandomLengthString(16);
    const std::string seedText = input.ConsumeRandomLengthString(120);

    h.paste("txtLength", lengthText);
    h.paste("txtTotalPasswords", countText);
    h.driver.control<QRadioButton>("optSeed")->click();
    h.paste("txtSeed", seedText);
    h.driver.control<QRadioButton>(seedMode ? "optSeed" : "optTimer")->click();

    h.driver.tick(kUseAllBox, false);
    for (std::size_t i = 0; i < classes.size(); ++i)
        h.driver.tick(kClassBoxes[i], classes[i]);
    h.driver.tick(kUseAllBox, useAll);

    const std::string length = text(h.driver.field("txtLength"));
    const std::string count = text(h.driver.field("txtTotalPasswords"));
    const std::string seed = text(h.driver.field("txtSeed"));
    FUZZ_CHECK(isFieldNumber(length), quoted(lengthText) + " left " + quoted(length));
    FUZZ_CHECK(h.driver.field("txtTotalPasswords")->text().size() <= 4, quoted(count));
    FUZZ_CHECK(h.driver.field("txtSeed")->text().size() <= 80, quoted(seed));
    FUZZ_CHECK(h.driver.field("txtSeed")->isEnabled() == seedMode, "seed field");

    bool anyTicked = useAll;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        FUZZ_CHECK(h.driver.box(kClassBoxes[i])->isChecked() == classes[i], kClassBoxes[i]);
        FUZZ_CHECK(h.driver.box(kClassBoxes[i])->isEnabled() == !useAll, kClassBoxes[i]);
        anyTicked = anyTicked || classes[i];
    }
    QPushButton* generate = h.driver.control<QPushButton>("cmdGenerate");
    FUZZ_CHECK(generate->isEnabled() == anyTicked, "Generate enabled");

    const int passwordCount = roundToInt16(readNumber(count));
    if (passwordCount > kMaxCount)
        return -1; // too big a batch to try often; not worth keeping

    const std::vector<std::string> listBefore = h.driver.passwords();
    const int beepsBefore = h.beeps;
    generate->click();

    const std::string seedAfter = text(h.driver.field("txtSeed"));
    if (!anyTicked || readNumber(length) == 0 || readNumber(count) == 0) {
        FUZZ_CHECK(h.beeps == beepsBefore + (anyTicked ? 1 : 0), "beeps");
        FUZZ_CHECK(h.driver.passwords() == listBefore, "a refused Generate changed the list");
        FUZZ_CHECK(seedAfter == seed, quoted(seed) + " became " + quoted(seedAfter));
        return 0;
    }
    FUZZ_CHECK(h.beeps == beepsBefore, "beeped");
    FUZZ_CHECK(seedAfter == textForm(readNumber(seed)), quoted(seed) + " became " + seedAfter);
    FUZZ_CHECK(text(h.driver.field("txtLength")) == length, "Generate changed the length field");
    FUZZ_CHECK(text(h.driver.field("txtTotalPasswords")) == count,
               "Generate changed the count field");

    const std::size_t expectedCount = static_cast<std::size_t>(std::max(passwordCount, 0));
    const std::size_t expectedLength =
        static_cast<std::size_t>(std::max<int>(roundToInt16(readNumber(length)), 0));
    const auto& list = h.driver.passwords();
    FUZZ_CHECK(list.size() == expectedCount,
               quoted(count) + " gave " + std::to_string(list.size()));
    const auto& model = h.window.passwordList();
    for (std::size_t row = 0; row < list.size(); ++row) {
        const std::string& password = list[row];
        FUZZ_CHECK(password.size() == expectedLength, quoted(length) + " gave " + quoted(password));
        for (const char c : password) {
            const int code = static_cast<unsigned char>(c);
            bool allowed = code != 255;
            if (!useAll) {
                bool inTicked = false;
                for (std::size_t i = 0; i < classes.size(); ++i)
                    inTicked = inTicked || (classes[i] && inClass(static_cast<int>(i), code));
                allowed = allowed && inTicked;
            }
            FUZZ_CHECK(allowed, "code " + std::to_string(code) + " in " + quoted(password));
        }
        const QString shown =
            model.data(model.index(static_cast<int>(row)), Qt::DisplayRole).toString();
        FUZZ_CHECK(static_cast<std::size_t>(shown.size()) == password.size(), quoted(password));
    }

    if (seedMode) {
        const std::vector<std::string> first = list;
        generate->click();
        FUZZ_CHECK(h.driver.passwords() == first, "the same seed gave another batch: " + seedAfter);
    }
    return 0;
}
