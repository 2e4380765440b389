// The password file on disk: its bytes, its mode, and an old file kept whole
// when a save fails part-way.
#include "export/password_file.h"

#include "support/child_process.h"
#include "support/qt_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace keswold;
using namespace keswold::testing;

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void setMode(const QString& path, mode_t mode) {
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Every name in a folder, hidden ones too: a failed save must leave no
// temporary file behind.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

std::string describe(const SaveResult& result) {
    return result.saved ? "saved" : "failed: " + result.reason.toStdString();
}

} // namespace

class PasswordFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Open to other users, for the cases run as an ordinary user; and a
        // common umask, under which a file made the usual way is world-readable.
        setMode(dir.path(), 0755);
        oldUmask = umask(022);
    }
    void TearDown() override { umask(oldUmask); }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    mode_t oldUmask = 0;
};

TEST_F(PasswordFileTest, WritesEachPasswordsBytesThenCrLf) {
    std::string high;
    for (int code = 128; code <= 254; ++code)
        high.push_back(static_cast<char>(code));
    const struct {
        const char* what;
        std::vector<std::string> passwords;
        std::string bytes;
    } cases[] = {
        {"two entries", {"abc", "xyz"}, "abc\r\nxyz\r\n"},
        {"comma, quote and tab", {"a,\"b\"\tc", ","}, "a,\"b\"\tc\r\n,\r\n"},
        {"CR, LF and NUL",
         {"\r", "\n", std::string("a\0b", 3)},
         std::string("\r\r\n\n\r\na\0b\r\n", 11)},
        {"bytes 128 to 254", {high}, high + "\r\n"},
        {"empty entry", {"", "x", ""}, "\r\nx\r\n\r\n"},
        {"empty list", {}, ""},
    };
    for (const auto& c : cases) {
        const QString file = path(QString("%1.csv").arg(c.what));
        const SaveResult result = SaveListToFile(file, c.passwords);
        EXPECT_TRUE(result.saved) << c.what << ": " << describe(result);
        EXPECT_EQ(QFileInfo(file).size(), static_cast<qint64>(c.bytes.size())) << c.what;
        EXPECT_EQ(readWholeFile(file), c.bytes) << c.what;
    }
}

TEST_F(PasswordFileTest, LargeListIsWrittenWhole) {
    // Many lines of every length up to 300, and one line longer than the
    // writes the file is made of, so that lines cross every kind of boundary.
    std::vector<std::string> passwords;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        std::string password;
        for (int j = 0; j < i % 301; ++j)
            password.push_back(static_cast<char>((i * 31 + j) % 256));
        if (i == 2500)
            password.assign(200000, 'L');
        expected += password + "\r\n";
        passwords.push_back(std::move(password));
    }
    const SaveResult result = SaveListToFile(path("large.csv"), passwords);
    EXPECT_TRUE(result.saved) << describe(result);
    EXPECT_EQ(readWholeFile(path("large.csv")), expected);
}

TEST_F(PasswordFileTest, ReplacesTheWholeOldFile) {
    const QString file = path("list.csv");
    ASSERT_TRUE(writeWholeFile(file, std::string(5000, 'o') + "\r\nold tail\r\n"));
    ASSERT_TRUE(SaveListToFile(file, {"ab"}).saved);
    EXPECT_EQ(readWholeFile(file), "ab\r\n");
    ASSERT_TRUE(SaveListToFile(file, {"cd", "ef"}).saved);
    EXPECT_EQ(readWholeFile(file), "cd\r\nef\r\n");
    ASSERT_TRUE(SaveListToFile(file, {}).saved);
    EXPECT_EQ(readWholeFile(file), "");
    EXPECT_EQ(namesIn(dir.path()), QStringList{"list.csv"});
}

TEST_F(PasswordFileTest, NewFileIsForItsOwnerOnlyAndAnOldFileKeepsItsMode) {
    ASSERT_TRUE(SaveListToFile(path("new.csv"), {"secret"}).saved);
    EXPECT_EQ(modeOf(path("new.csv")), 0600u);

    for (const mode_t mode : {0644, 0640, 0666, 0604}) {
        const QString file = path(QString("old-%1.csv").arg(mode, 0, 8));
        ASSERT_TRUE(writeWholeFile(file, "old\r\n"));
        setMode(file, mode);
        ASSERT_TRUE(SaveListToFile(file, {"new"}).saved);
        EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
        EXPECT_EQ(readWholeFile(file), "new\r\n");
    }
}

TEST_F(PasswordFileTest, ThroughALinkTheLinkedFileIsReplaced) {
    // A relative link, and a link to a file not there yet.
    ASSERT_TRUE(QDir().mkpath(path("real")));
    ASSERT_TRUE(writeWholeFile(path("real/list.csv"), "old\r\n"));
    setMode(path("real/list.csv"), 0640);
    ASSERT_EQ(symlink("real/list.csv", QFile::encodeName(path("link.csv")).constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(path("real/new.csv")).constData(),
                      QFile::encodeName(path("new-link.csv")).constData()),
              0);

    ASSERT_TRUE(SaveListToFile(path("link.csv"), {"ab"}).saved);
    ASSERT_TRUE(SaveListToFile(path("new-link.csv"), {"cd"}).saved);
    EXPECT_TRUE(QFileInfo(path("link.csv")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("new-link.csv")).isSymLink());
    EXPECT_EQ(readWholeFile(path("real/list.csv")), "ab\r\n");
    EXPECT_EQ(modeOf(path("real/list.csv")), 0640u);
    EXPECT_EQ(readWholeFile(path("real/new.csv")), "cd\r\n");
    EXPECT_EQ(modeOf(path("real/new.csv")), 0600u);
    EXPECT_EQ(namesIn(path("real")), (QStringList{"list.csv", "new.csv"}));
}

TEST_F(PasswordFileTest, EmptyPathWritesNothing) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const SaveResult result = SaveListToFile(QString(), {"abc"});
    QDir::setCurrent(before);
    EXPECT_TRUE(result.saved);
    EXPECT_TRUE(namesIn(dir.path()).isEmpty());
}

// A save that cannot be done whole: the old file keeps its bytes and mode, no
// temporary file is left, and the reason is the system's.
class SaveFaultTest : public PasswordFileTest {
  protected:
    struct Fault {
        const char* what;
        QString folder{}; // made with `folderMode`, holding an old file, unless empty
        mode_t folderMode = 0;
        QString file; // the target
        mode_t fileMode = 0;
        std::function<bool()> inChild;
        std::vector<std::string> passwords;
        const char* reason = "";
    };

    // Returns false if the child could not become what the fault needs.
    bool expectFaultKeepsOldFile(const Fault& fault) {
        const std::string old = "old list\r\nkept as it was\r\n";
        if (!fault.folder.isEmpty()) {
            EXPECT_TRUE(QDir().mkpath(fault.folder));
            EXPECT_TRUE(writeWholeFile(fault.file, old));
            setMode(fault.file, fault.fileMode);
            setMode(fault.folder, fault.folderMode);
        }
        const mode_t oldMode = modeOf(fault.file);
        const QString folder = QFileInfo(fault.file).path();
        const QStringList names = namesIn(folder);

        const std::optional<std::string> outcome = runInChild(fault.inChild, [&] {
            const SaveResult result = SaveListToFile(fault.file, fault.passwords);
            return result.saved ? std::string("saved") : result.reason.toStdString();
        });
        if (!fault.folder.isEmpty())
            setMode(fault.folder, 0755);
        if (!outcome)
            return false;

        EXPECT_NE(*outcome, "saved") << fault.what;
        EXPECT_NE(outcome->find(fault.reason), std::string::npos)
            << fault.what << ": the reason given was \"" << *outcome << '"';
        EXPECT_EQ(namesIn(folder), names) << fault.what;
        if (!fault.folder.isEmpty()) {
            EXPECT_EQ(readWholeFile(fault.file), old) << fault.what;
            EXPECT_EQ(modeOf(fault.file), oldMode) << fault.what;
        }
        return true;
    }
};

TEST_F(SaveFaultTest, MissingFolderAndWritesCutShort) {
    ASSERT_TRUE(writeWholeFile(path("plain"), "a file, not a folder"));
    const std::vector<std::string> fewKilobytes(500, std::string(8, 'p'));
    const std::vector<std::string> aMegabyte(10000, std::string(98, 'p'));
    const auto asIs = [] { return true; };
    const auto smallFiles = [] { return limitFileSize(1000); };
    const Fault faults[] = {
        {.what = "no such folder",
         .file = path("missing/list.csv"),
         .inChild = asIs,
         .passwords = {"abc"},
         .reason = "No such file"},
        {.what = "a file in place of the folder",
         .file = path("plain/list.csv"),
         .inChild = asIs,
         .passwords = {"abc"},
         .reason = "Not a directory"},
        // Small enough to wait in a buffer until the end, where a failure
        // would be easy to overlook.
        {.what = "full at the last write",
         .folder = path("small"),
         .folderMode = 0755,
         .file = path("small/list.csv"),
         .fileMode = 0644,
         .inChild = smallFiles,
         .passwords = fewKilobytes,
         .reason = "File too large"},
        {.what = "full part-way",
         .folder = path("large"),
         .folderMode = 0755,
         .file = path("large/list.csv"),
         .fileMode = 0644,
         .inChild = smallFiles,
         .passwords = aMegabyte,
         .reason = "File too large"},
    };
    for (const Fault& fault : faults)
        EXPECT_TRUE(expectFaultKeepsOldFile(fault)) << fault.what;
}

TEST_F(SaveFaultTest, WhatAnOrdinaryUserMayNotWrite) {
    const auto unprivileged = [] { return beUnprivileged(); };
    const Fault faults[] = {
        {.what = "read-only file",
         .folder = path("open"),
         .folderMode = 0777,
         .file = path("open/list.csv"),
         .fileMode = 0444,
         .inChild = unprivileged,
         .passwords = {"abc"},
         .reason = "not writable"},
        {.what = "folder not writable",
         .folder = path("locked"),
         .folderMode = 0555,
         .file = path("locked/list.csv"),
         .fileMode = 0666,
         .inChild = unprivileged,
         .passwords = {"abc"},
         .reason = "Permission denied"},
    };
    for (const Fault& fault : faults) {
        if (!expectFaultKeepsOldFile(fault))
            GTEST_SKIP() << "cannot run as an ordinary user here";
    }
    // In a shared folder (sticky, like /tmp) a file that belongs to someone
    // else may be written to but not replaced: the final rename fails.
    if (geteuid() == 0) {
        EXPECT_TRUE(expectFaultKeepsOldFile({"rename refused",
                                             path("shared"),
                                             01777,
                                             path("shared/list.csv"),
                                             0666,
                                             unprivileged,
                                             {"abc"},
                                             "Operation not permitted"}));
    }
}

// Renaming over a pipe would put a plain file in its place; the list goes
// into the pipe instead, and the pipe stays.
TEST_F(PasswordFileTest, APipeIsWrittenNotReplaced) {
    const QByteArray pipe = QFile::encodeName(path("pipe"));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    // Opened for reading first, so that the save's open does not wait.
    const int reader = open(pipe.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(describe(SaveListToFile(path("pipe"), {"ab", "c"})), "saved");
    char buffer[64];
    const ssize_t n = read(reader, buffer, sizeof buffer);
    close(reader);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "ab\r\nc\r\n");
    struct stat info {};
    ASSERT_EQ(lstat(pipe.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(namesIn(dir.path()), QStringList{"pipe"});
}

TEST_F(PasswordFileTest, APipeThatNobodyReadsIsRefusedAtOnce) {
    const QByteArray pipe = QFile::encodeName(path("pipe"));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    EXPECT_EQ(describe(SaveListToFile(path("pipe"), {"ab"})),
              "failed: Nothing is reading from the pipe");
    struct stat info {};
    ASSERT_EQ(lstat(pipe.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(namesIn(dir.path()), QStringList{"pipe"});
}
