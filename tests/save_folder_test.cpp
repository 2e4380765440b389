// SPDX-License-Identifier: GPL-3.0-or-later

#include "export/save_folder.h"

#include "support/child_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace keswold;
using namespace keswold::testing;

// A writable folder comes back unchanged; a missing path or a plain file gives the home folder
// instead.
TEST(SaveFolder, ProgramFolderIfTheUserMayWriteThereElseHome) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile plain(dir.filePath("plain"));
    // Opening for writing creates the file, so the third check meets a plain file rather than a
    // missing path.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));

    EXPECT_EQ(saveStartFolder(dir.path()), dir.path());
    EXPECT_EQ(saveStartFolder(dir.filePath("missing")), QDir::homePath());
    EXPECT_EQ(saveStartFolder(dir.filePath("plain")), QDir::homePath());

    // A folder the user may read but not write, as a system folder is.
    const QString program = dir.filePath("program");
    ASSERT_TRUE(QDir().mkdir(program));
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(program).constData(), 0555), 0);
    // The check runs in a child that first gives up privileges, since root could still write a
    // 0555 folder; an empty result leads to the skip below.
    const auto chosen = runInChild([] { return beUnprivileged(); },
                                   [&] { return saveStartFolder(program).toStdString(); });
    // Write permission comes back before any check, so the temporary folder can still be removed
    // when the test skips or fails.
    chmod(QFile::encodeName(program).constData(), 0755);
    if (!chosen)
        GTEST_SKIP() << "cannot run as an ordinary user here";
    EXPECT_EQ(*chosen, QDir::homePath().toStdString());
}
