// SPDX-License-Identifier: GPL-3.0-or-later

// The password file on disk: its bytes, its mode, and an old file kept whole
// when a save fails part-way.
#include "export/password_file.h"

#include "support/child_process.h"
#include "support/qt_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// A POSIX access list as the system stores it in system.posix_acl_access:
// owner rw, `reader` r, owning group rw, nobody else (as mode 0660).
std::string accessList(uid_t reader) {
    struct Entry {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    const std::uint32_t version = 2, none = 0xFFFFFFFF;
    const Entry entries[] = {
        {0x01, 6, none}, {0x02, 4, reader}, {0x04, 6, none}, {0x10, 6, none}, {0x20, 0, none}};
    std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
    bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return bytes;
}

// The value of the extended attribute `name`, or "<none>".
std::string attribute(const QString& path, const char* name) {
    char value[1024];
    const ssize_t n = getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return n < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(n));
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
        std::string reason;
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
         .reason = "Permission denied (cannot make a file in the folder " +
                   QFile::encodeName(path("locked")).toStdString() + ")"},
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

// Another user's file, or a file in a group the writer is not in, is not
// handed on: the new file keeps the group where the writer may, and a mode
// that gives nobody more than the writer chose; root keeps everything.
TEST_F(PasswordFileTest, NoOneGainsAccessThroughTheReplacedFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to play other users";
    constexpr uid_t kOwner = 4242, kWriter = 4243;
    constexpr gid_t kShared = 4250, kForeign = 4299;
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        uid_t writer;
        std::vector<gid_t> writersGroups;
        bool accessList = false;
        // What the file is afterwards; a refusal keeps it as it was.
        bool saved = true;
        uid_t newOwner = 0;
        gid_t newGroup = 0;
        mode_t newMode = 0;
    } cases[] = {
        {"another user's file, in a group the writer is not in",
         kOwner,
         kOwner,
         0666,
         kWriter,
         {},
         false,
         true,
         kWriter,
         kWriter,
         0600},
        {"another user's file, in the writer's group",
         kOwner,
         kShared,
         0664,
         kWriter,
         {kShared},
         false,
         true,
         kWriter,
         kShared,
         0600},
        {"the writer's file, in the writer's other group",
         kWriter,
         kShared,
         0640,
         kWriter,
         {kShared},
         false,
         true,
         kWriter,
         kShared,
         0640},
        {"the writer's file, in a group the writer left",
         kWriter,
         kForeign,
         0640,
         kWriter,
         {},
         false,
         true,
         kWriter,
         kWriter,
         0600},
        {"another user's file, replaced by root",
         kOwner,
         kShared,
         0640,
         0,
         {},
         false,
         true,
         kOwner,
         kShared,
         0640},
        {"another user's file with an access list",
         kOwner,
         kShared,
         0640,
         kWriter,
         {kShared},
         true,
         false},
        {"the writer's file with an access list, in a group the writer left",
         kWriter,
         kForeign,
         0640,
         kWriter,
         {},
         true,
         false},
    };
    // A folder anyone may write in, without the sticky bit, so that the
    // rename is allowed and only the writer's rights decide.
    const QString folder = path("open");
    ASSERT_TRUE(QDir().mkpath(folder));
    setMode(folder, 0777);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("open/list.csv");
        const QByteArray name = QFile::encodeName(file);
        QFile::remove(file);
        ASSERT_TRUE(writeWholeFile(file, "old\r\n"));
        ASSERT_EQ(chown(name.constData(), c.owner, c.group), 0);
        setMode(file, c.mode);
        if (c.accessList) {
            const std::string list = accessList(kOwner + 100);
            ASSERT_EQ(
                setxattr(name.constData(), "system.posix_acl_access", list.data(), list.size(), 0),
                0)
                << std::strerror(errno);
        }
        const std::optional<std::string> outcome = runInChild(
            [&] { return c.writer == 0 || becomeUser(c.writer, c.writer, c.writersGroups); },
            [&] { return describe(SaveListToFile(file, {"new"})); });
        ASSERT_TRUE(outcome);
        struct stat info {};
        ASSERT_EQ(stat(name.constData(), &info), 0);
        if (!c.saved) {
            EXPECT_NE(outcome->find("access list"), std::string::npos) << *outcome;
            EXPECT_EQ(readWholeFile(file), "old\r\n");
            EXPECT_EQ(info.st_uid, c.owner);
            continue;
        }
        EXPECT_EQ(*outcome, "saved");
        EXPECT_EQ(readWholeFile(file), "new\r\n");
        EXPECT_EQ(info.st_uid, c.newOwner);
        EXPECT_EQ(info.st_gid, c.newGroup);
        EXPECT_EQ(info.st_mode & 07777, c.newMode) << std::oct << (info.st_mode & 07777);
        EXPECT_EQ(namesIn(folder), QStringList{"list.csv"});
    }
}

// Whoever can read the new file could read the old one, whatever the folder
// adds: the group a setgid folder gives new files, the access list a default
// access list gives them, or the writer's own group in place of one the
// writer left.
TEST_F(PasswordFileTest, TheFolderGivesTheNewFileNoReaderTheOldOneLacked) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to play other users";
    constexpr uid_t kWriter = 4327, kReader = 4328;
    constexpr gid_t kTeam = 4330, kLeft = 4331;
    struct Reader {
        uid_t uid;
        std::vector<gid_t> groups;
    };
    const struct {
        const char* what;
        mode_t folderMode;
        gid_t folderGroup;
        bool defaultAccessList; // the folder's: kReader may read
        gid_t oldGroup;
        std::vector<gid_t> writersGroups;
        std::vector<Reader> readers;
        gid_t newGroup; // 0: not checked
    } cases[] = {
        {"a setgid folder of the writer's team",
         02770,
         kTeam,
         false,
         kWriter,
         {kTeam},
         {{kReader, {kTeam}}},
         kWriter},
        {"a folder whose default access list lets another user read",
         0755,
         kWriter,
         true,
         kWriter,
         {},
         {{kReader, {}}},
         kWriter},
        {"an old file in a group the writer has left",
         0755,
         kWriter,
         false,
         kLeft,
         {},
         {{kReader, {kLeft}}, {kReader, {kWriter}}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = path("folder");
        const QByteArray folderName = QFile::encodeName(folder);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(chown(folderName.constData(), kWriter, c.folderGroup), 0);
        setMode(folder, c.folderMode);
        if (c.defaultAccessList) {
            const std::string list = accessList(kReader);
            if (setxattr(folderName.constData(), "system.posix_acl_default", list.data(),
                         list.size(), 0) != 0)
                GTEST_SKIP() << "this file system keeps no access lists: " << std::strerror(errno);
        }
        const QString file = path("folder/list.csv");
        const QByteArray name = QFile::encodeName(file);
        ASSERT_TRUE(writeWholeFile(file, "old\r\n"));
        removexattr(name.constData(), "system.posix_acl_access"); // as made by hand
        ASSERT_EQ(chown(name.constData(), kWriter, c.oldGroup), 0);
        setMode(file, 0640);
        const auto readable = [&](const Reader& reader) {
            const std::optional<std::string> opened =
                runInChild([&] { return becomeUser(reader.uid, reader.uid, reader.groups); },
                           [&] {
                               const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC);
                               return std::string(fd >= 0 ? "yes" : "no");
                           });
            return opened.value_or("cannot tell");
        };
        std::vector<std::string> before;
        for (const Reader& reader : c.readers)
            before.push_back(readable(reader));

        const std::optional<std::string> outcome =
            runInChild([&] { return becomeUser(kWriter, kWriter, c.writersGroups); },
                       [&] { return describe(SaveListToFile(file, {"new"})); });
        ASSERT_TRUE(outcome);
        ASSERT_EQ(*outcome, "saved");
        EXPECT_EQ(readWholeFile(file), "new\r\n");
        for (std::size_t i = 0; i < c.readers.size(); ++i) {
            const std::string after = readable(c.readers[i]);
            EXPECT_TRUE(after == "no" || before[i] == "yes")
                << "reader " << i << " could not read the old file and reads the new one";
        }
        struct stat info {};
        ASSERT_EQ(stat(name.constData(), &info), 0);
        if (c.newGroup != 0) {
            EXPECT_EQ(info.st_gid, c.newGroup);
        }
        EXPECT_EQ(attribute(file, "system.posix_acl_access"), "<none>");
    }
}

// The user's own access list and other extended attributes go over to the
// new file whole.
TEST_F(PasswordFileTest, AccessListAndAttributesAreKept) {
    const QString file = path("list.csv");
    const QByteArray name = QFile::encodeName(file);
    ASSERT_TRUE(writeWholeFile(file, "old\r\n"));
    const std::string list = accessList(getuid() + 1);
    if (setxattr(name.constData(), "user.origin", "typed by hand", 13, 0) != 0 ||
        setxattr(name.constData(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no attributes or access lists: "
                     << std::strerror(errno);
    const std::string before = attribute(file, "system.posix_acl_access");

    EXPECT_EQ(describe(SaveListToFile(file, {"new"})), "saved");
    EXPECT_EQ(readWholeFile(file), "new\r\n");
    EXPECT_EQ(attribute(file, "user.origin"), "typed by hand");
    EXPECT_EQ(attribute(file, "system.posix_acl_access"), before);
    EXPECT_EQ(modeOf(file), 0660u);
}

// Replacing one name of a file with two would leave the other name with the
// old passwords: refused, and both stay as they were.
TEST_F(PasswordFileTest, AFileWithAnotherNameIsRefused) {
    ASSERT_TRUE(writeWholeFile(path("list.csv"), "old\r\n"));
    ASSERT_EQ(link(QFile::encodeName(path("list.csv")).constData(),
                   QFile::encodeName(path("other-name.csv")).constData()),
              0);
    const std::string outcome = describe(SaveListToFile(path("list.csv"), {"new"}));
    EXPECT_NE(outcome.find("failed: The file has 1 other name(s) (hard links)"), std::string::npos)
        << outcome;
    EXPECT_EQ(readWholeFile(path("list.csv")), "old\r\n");
    EXPECT_EQ(readWholeFile(path("other-name.csv")), "old\r\n");
    EXPECT_EQ(namesIn(dir.path()), (QStringList{"list.csv", "other-name.csv"}));
}

// /dev/fd/N and /proc/self/fd/N name a descriptor already open: the list is
// written through it where it stands, and the file is not replaced.
TEST_F(PasswordFileTest, AHeldDescriptorIsWrittenWhereItStands) {
    const QString file = path("list.csv");
    const QByteArray name = QFile::encodeName(file);
    const struct {
        const char* what;
        const char* folder;
        int flags;
    } cases[] = {
        {"opened to append", "/dev/fd/", O_WRONLY | O_APPEND},
        {"opened to write from its start", "/proc/self/fd/", O_WRONLY | O_TRUNC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeWholeFile(file, "old\n"));
        struct stat before {};
        ASSERT_EQ(stat(name.constData(), &before), 0);
        const int fd = open(name.constData(), c.flags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "head\n", 5), 5);
        const QString held = c.folder + QString::number(fd);
        EXPECT_EQ(describe(SaveListToFile(held, {"ab", "c"})), "saved");
        EXPECT_EQ(write(fd, "foot\n", 5), 5) << "the descriptor is still open";
        close(fd);
        const std::string old = (c.flags & O_APPEND) ? "old\n" : "";
        EXPECT_EQ(readWholeFile(file), old + "head\nab\r\nc\r\nfoot\n");
        struct stat after {};
        ASSERT_EQ(stat(name.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    }

    // A pipe, and descriptors that cannot be written.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0); // a failed save must not leave the read waiting
    EXPECT_EQ(describe(SaveListToFile("/dev/fd/" + QString::number(ends[1]), {"xy"})), "saved");
    char buffer[16];
    EXPECT_EQ(read(ends[0], buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "xy\r\n");
    EXPECT_EQ(describe(SaveListToFile("/dev/fd/" + QString::number(ends[0]), {"xy"})),
              "failed: Bad file descriptor")
        << "read end";
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(describe(SaveListToFile("/dev/fd/" + QString::number(ends[1]), {"xy"})),
              "failed: Bad file descriptor")
        << "closed";
}
