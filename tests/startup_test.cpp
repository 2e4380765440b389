// SPDX-License-Identifier: GPL-3.0-or-later

// A program's start: no core files, and no other process of the same user
// may read its memory.
#include "process/startup.h"

#include "support/child_process.h"
#include "support/closed_process.h"

#include <sodium.h>

#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>

using namespace keswold::testing;

TEST(ProcessStart, NoCoreFilesNoTracingAndLibsodiumReady) {
    const auto outcome = runInChild([] { return true; },
                                    [] {
                                        const std::string problem = keswold::prepareProcess();
                                        rlimit core{};
                                        getrlimit(RLIMIT_CORE, &core);
                                        std::ostringstream out;
                                        out << "problem '" << problem << "' dumpable "
                                            << prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) << " core "
                                            << core.rlim_cur << " "
                                            << core.rlim_max
                                            // 1: libsodium was already initialised.
                                            << " sodium " << sodium_init();
                                        return out.str();
                                    });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, "problem '' dumpable 0 core 0 0 sodium 1");
}

TEST(ProcessStart, TheCommandLineIsClosedToItsOwnUser) {
    // A batch larger than a pipe holds, written to a pipe that is open but
    // never read, keeps keswold-cli waiting long enough to be looked at.
    char folder[] = "/tmp/keswold-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(chmod(folder, 0755), 0);
    const std::string fifo = std::string(folder) + "/out";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(chmod(fifo.c_str(), 0666), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    expectClosedToItsOwnUser({KESWOLD_CLI, "-n", "5000", "-l", "99", "-o", fifo.c_str()});
    close(reader);
    unlink(fifo.c_str());
    rmdir(folder);
}
