// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/postgres_server.h"

#include "support/files.h"
#include "support/free_port.h"

#include <chrono>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace keswold::testing {
namespace {

// The superuser that initdb creates, which admin and query use over the socket.
constexpr const char* kSuperuser = "keswold_admin";

// The newest PostgreSQL installed: 15 on Debian 12, 17 on 13.
std::string newestBin() {
    // Stays empty when no version has a postgres program, which is what missing() tests.
    std::string newest;
    int version = 0;
    std::error_code error;
    // With the error_code form, a missing /usr/lib/postgresql gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        // atoi reads the leading digits of the folder name: "17" gives 17 and beats 15, and a name
        // with no digits gives 0, so it is never chosen.
        const int v = std::atoi(entry.path().filename().c_str());
        // A version folder without bin/postgres is passed over.
        if (v > version && fs::exists(entry.path() / "bin" / "postgres")) {
            version = v;
            newest = (entry.path() / "bin").string();
        }
    }
    return newest;
}

} // namespace

// bin_, scratch_ and folder_ are set before the body runs. Each failure records error_ and returns
// with server_ empty, so nothing is started or stopped.
PostgresServer::PostgresServer() : bin_(newestBin()) {
    if (bin_.empty()) {
        error_ = "PostgreSQL's programs are not installed (package postgresql)";
        return;
    }
    // The scratch path is empty when mkdtemp failed.
    if (folder_.empty()) {
        error_ = "cannot make a scratch folder";
        return;
    }
    // The server refuses to run as root: its files belong to postgres.
    if (geteuid() == 0) {
        // Only the scratch folder changes owner. initdb, run as postgres, then makes the data
        // folder inside it.
        const passwd* user = getpwnam("postgres");
        if (!user || chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            error_ = "no postgres user to run the server as";
            return;
        }
    }
    const std::string data = folder_ + "/data";
    // Trust on the socket lets admin connect without a password, while TCP logins must pass SCRAM.
    const ProgramRun init =
        asOwner({bin_ + "/initdb", "-D", data, "-U", kSuperuser, "--auth-local=trust",
                 "--auth-host=scram-sha-256", "--encoding=UTF8", "--locale=C.UTF-8", "--no-sync"});
    if (init.status != 0) {
        error_ = "initdb failed: " + init.err;
        return;
    }
    // Only the test's socket and loopback TCP, where SCRAM is required.
    writeWholeFile(data + "/pg_hba.conf", "local all all trust\n"
                                          "host all all 127.0.0.1/32 scram-sha-256\n");
    // The port is only free when checked. The postmaster binds it later, so another process could
    // take it in between.
    port_ = freePort();
    // The postmaster itself, a child of the test's own; SIGINT is its fast
    // shutdown, and its own children end with it.
    server_.emplace(bin_ + "/postgres",
                    std::vector<std::string>{"-D", data, "-k", folder_, "-h", "127.0.0.1", "-p",
                                             std::to_string(port_), "-c", "fsync=off", "-c",
                                             "password_encryption=scram-sha-256"},
                    folder_ + "/log", "postgres", SIGINT);
    // Polls every 20 ms while the postmaster runs. psql only succeeds once the server accepts
    // connections, and if the postmaster exits early, the wait ends at once and the log says why.
    if (!server_->waitUntil(
            [this] {
                return admin({"-c", "SELECT 1"}).status == 0;
            },
            std::chrono::seconds(30)))
        error_ = "the server did not start: " + readWholeFile(folder_ + "/log");
}

ProgramRun PostgresServer::asOwner(const std::vector<std::string>& command) const {
    // Not root: the command runs as the current user, and the server files belong to that user
    // too.
    if (geteuid() != 0)
        return runProgram(command.front(), {command.begin() + 1, command.end()});
    // As root, runuser runs the command as postgres, the owner of the scratch folder and the
    // cluster.
    std::vector<std::string> args{"-u", "postgres", "--"};
    args.insert(args.end(), command.begin(), command.end());
    return runProgram("/usr/sbin/runuser", args);
}

ProgramRun PostgresServer::admin(const std::vector<std::string>& args) const {
    // -X skips any psqlrc. A folder given to -h makes psql use the Unix socket that the server
    // made there with -k, where trust applies.
    std::vector<std::string> line{"-X", "-h",       folder_, "-p",      std::to_string(port_),
                                  "-U", kSuperuser, "-d",    "postgres"};
    line.insert(line.end(), args.begin(), args.end());
    return runProgram(bin_ + "/psql", line);
}

std::string PostgresServer::query(const std::string& sql) const {
    // -t drops headers and the row count, and -A drops padding, so "SELECT 1" gives "1\n".
    return admin({"-tA", "-c", sql}).out;
}

std::string PostgresServer::logIn(const std::string& role, const std::string& password) const {
    const ProgramRun run = runProgram(
        "/usr/bin/env", {"PGPASSWORD=" + password, "PGCONNECT_TIMEOUT=10", bin_ + "/psql", "-X",
                         "-h", "127.0.0.1", "-p", std::to_string(port_), "-U", role, "-d",
                         "postgres", "-tA", "-c", "SELECT current_user"});
    // On success the role's name comes back with psql's trailing newline, for example "alice\n".
    return run.status == 0 ? run.out : std::string();
}

} // namespace keswold::testing
