// SPDX-License-Identifier: GPL-3.0-or-later

// Passwords do not outlive their use: memory that held them is wiped before
// it is given back, and a Generate that runs out of memory is told, not
// thrown. This program replaces the global operator new and delete, to look
// into every block that our code gives back and to make large blocks fail.
#include "seeded_batches.h"
#include "support/window_fixture.h"

#include "cli/run_cli.h"

#include "export/password_file.h"
#include "generator/batch.h"
#include "generator/wipe.h"
#include "random/draw_source.h"
#include "ui/password_list_model.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>

namespace {

// Every test password is made of this pattern, so a freed block holding any
// part of one is recognised.
constexpr char kMarker[] = "Kw#mark!";
constexpr std::size_t kMarkerSize = sizeof kMarker - 1;

std::atomic<bool> watching{false};
// Off where only a batch's pieces are wanted: the tests above give back
// marked blocks unwiped on purpose, and a block that reuses one keeps its text.
std::atomic<bool> markerWanted{true};
std::atomic<int> unwipedBlocks{0};
std::atomic<std::size_t> failFrom{0}; // 0: no allocation fails

// Pieces of a real batch, looked for as the marker is; set only while
// nothing is watched.
std::vector<std::string> batchPieces;

void checkFreed(void* block) {
    if (!block || !watching)
        return;
    const std::size_t size = malloc_usable_size(block);
    bool found = markerWanted && memmem(block, size, kMarker, kMarkerSize) != nullptr;
    for (const std::string& piece : batchPieces)
        found = found || memmem(block, size, piece.data(), piece.size()) != nullptr;
    if (found)
        ++unwipedBlocks;
}

} // namespace

// These replace the program's own operator new and delete, which are malloc
// and free underneath; newer GCC, seeing both inlined, takes the pair for a
// mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    const std::size_t limit = failFrom;
    if (limit && size >= limit)
        throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
// Libraries that ask for memory without exceptions get it from the same
// place, so that the deletes below free only what malloc gave.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    const std::size_t limit = failFrom;
    if (limit && size >= limit)
        return nullptr;
    return std::malloc(size ? size : 1);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    checkFreed(block);
    std::free(block);
}
void operator delete(void* block) noexcept {
    checkFreed(block);
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    checkFreed(block);
    std::free(block);
}

namespace {

// A password of `length` bytes made of the marker.
std::string marked(std::size_t length) {
    std::string password(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        password[i] = kMarker[i % kMarkerSize];
    return password;
}

// Short ones live inside their string objects, long ones on the heap.
std::vector<std::string> markedList() {
    std::vector<std::string> list;
    list.reserve(400);
    for (int i = 0; i < 200; ++i) {
        list.push_back(marked(10));
        list.push_back(marked(99));
    }
    return list;
}

// Counts the blocks given back unwiped while `act` runs.
template <typename Act> int unwipedDuring(Act act) {
    unwipedBlocks = 0;
    watching = true;
    act();
    watching = false;
    return unwipedBlocks;
}

} // namespace

TEST(SecretMemory, TheListWipesItsPasswordsWhenReplacedAndWhenItGoes) {
    auto model = std::make_unique<keswold::PasswordListModel>();
    model->replace(markedList());
    EXPECT_EQ(unwipedDuring([&] { model->replace({"new"}); }), 0) << "replaced";

    model->replace(markedList());
    EXPECT_EQ(unwipedDuring([&] { model.reset(); }), 0) << "destroyed";

    // The check itself: a list given back unwiped is seen.
    EXPECT_GT(unwipedDuring([] { markedList(); }), 0);
}

TEST(SecretMemory, SavingWipesItsBuffer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Over a chunk's size, so that the buffer fills and is written several times.
    std::vector<std::string> list;
    for (int i = 0; i < 10; ++i) {
        auto more = markedList();
        list.insert(list.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    }
    bool saved = false;
    EXPECT_EQ(unwipedDuring(
                  [&] { saved = keswold::SaveListToFile(dir.filePath("list.csv"), list).saved; }),
              0);
    EXPECT_TRUE(saved);
}

TEST(SecretMemory, ABatchMadeOnEveryCoreWipesEveryBufferItUsed) {
    // The largest batch, whose keystream is made on every core the test may
    // use; the buffers that carried its codes held the last ones last.
    const auto make = [] {
        keswold::DrawSource source(keswold::DrawSource::seedKey("wiped"));
        return keswold::makeBatch(32000, 99, keswold::allowedCodes({.lower = true}), source);
    };
    auto batch = make();
    for (std::size_t i = batch.size() - 100; i < batch.size(); ++i)
        batchPieces.push_back(batch[i].substr(0, 32));
    keswold::wipePasswords(batch);

    EXPECT_EQ(unwipedDuring([&] {
                  auto again = make();
                  keswold::wipePasswords(again);
              }),
              0);
    // The check itself: the same batch given back unwiped is seen.
    EXPECT_GT(unwipedDuring([&] { make(); }), 0);
    batchPieces.clear();
}

// keswold-cli run in this process on a seeded batch, whose passwords are
// known beforehand: hashing them (the UTF-8 hashed is a copy of its own) and
// setting them on slips give back no block that holds one.
TEST(SecretMemory, KeswoldCliWipesWhatHeldPasswordsWhenHashingAndMakingSlips) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string out = dir.filePath("out").toStdString();
    const std::string slips = dir.filePath("slips.pdf").toStdString();
    const std::vector<std::string> hashing{"--hash", "sha256crypt", "--hash-cost",
                                           "1000",   "-o",          out};
    const struct {
        std::vector<std::string> args;
        int length; // 10 lives inside its string object, 16 and 40 on the heap
    } cases[] = {
        {{"--format", "json"}, 10},          {{"--format", "json"}, 40},
        {{"--format", "csv", "--utf8"}, 40}, {{"--slips", slips, "-o", out}, 10},
        {{"--slips", slips, "-o", out}, 16},
    };
    int seed = 0; // a batch of each case's own
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + std::to_string(c.length));
        const std::string seedText = std::to_string(++seed);
        std::vector<std::string> args{"--seed",  seedText,  "-n",
                                      "200",     "-l",      std::to_string(c.length),
                                      "--upper", "--lower", "--digits"};
        if (c.args[0] != "--slips")
            args.insert(args.end(), hashing.begin(), hashing.end());
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<const char*> argv;
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());

        // The same batch, as the core makes it; looked for by its first twelve
        // codes, and by its first two groups as a slip shows a long one.
        // (Made here and wiped: a copy given back unwiped could be found later
        // in a block that reuses its memory.)
        auto made = keswold::generatePasswords(keswold::testing::seeded(
            seedText.c_str(), 200, c.length, {.upper = true, .lower = true, .numeric = true}));
        ASSERT_TRUE(made);
        std::vector<std::string>& batch = made->passwords;
        ASSERT_EQ(batch.size(), 200u);
        batchPieces.reserve(2 * batch.size());
        for (const std::string& password : batch) {
            batchPieces.push_back(password.substr(0, 12));
            batchPieces.push_back(password.substr(0, 4) + " " + password.substr(4, 4));
        }
        keswold::wipePasswords(batch);

        int status = -1;
        markerWanted = false;
        EXPECT_EQ(unwipedDuring([&] {
                      status = keswold::cli::runCli(static_cast<int>(argv.size()), argv.data());
                  }),
                  0);
        markerWanted = true;
        EXPECT_EQ(status, 0);
        keswold::wipePasswords(batchPieces);
    }
}

class GenerateFailureTest : public WindowTest {};

TEST_F(GenerateFailureTest, NoMemoryForTheBatchIsToldAndTheListLeftEmpty) {
    click("cmdGenerate");
    ASSERT_EQ(passwords().size(), 10u);

    QString told;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    answer.start(5);

    type("txtTotalPasswords", "32e3");
    type("txtLength", "99");
    failFrom = 256 * 1024; // the batch's list of 32 000 entries is larger
    click("cmdGenerate");
    failFrom = 0;
    answer.stop();

    EXPECT_TRUE(told.contains("could not be generated")) << told.toStdString();
    EXPECT_TRUE(told.contains("not enough memory")) << told.toStdString();
    EXPECT_TRUE(passwords().empty());
    EXPECT_EQ(control<QListView>("lstPasswords")->model()->rowCount(), 0);

    // With memory again, the same click works.
    click("cmdGenerate");
    EXPECT_EQ(passwords().size(), 32000u);
    EXPECT_EQ(beeps, 0);
}
