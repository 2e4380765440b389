// SPDX-License-Identifier: GPL-3.0-or-later

// A PostgreSQL server of a test's own: a cluster made by initdb in a scratch
// folder, listening on a socket there and on 127.0.0.1 at a free port only,
// SCRAM-SHA-256 required over TCP; a child of the test, stopped when the
// object goes or the test process ends, whatever the outcome. Run as root,
// the server runs as the postgres user.
#pragma once

#include "support/child_process.h"
#include "support/files.h"
#include "support/server_process.h"

#include <optional>
#include <string>
#include <vector>

namespace keswold::testing {

class PostgresServer {
  public:
    PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Why the server is not running (no PostgreSQL here, initdb or start
    // failed); empty while it runs.
    const std::string& error() const { return error_; }
    // Where the programs are missing altogether: a reason to skip.
    bool missing() const { return bin_.empty(); }

    // psql -X as the cluster's superuser over the socket, with `args` after.
    ProgramRun admin(const std::vector<std::string>& args) const;
    // The text of `sql` run as the superuser, rows one a line.
    std::string query(const std::string& sql) const;
    // psql over TCP as `role` with `password`: what SELECT current_user says,
    // or empty when the login is refused.
    std::string logIn(const std::string& role, const std::string& password) const;

  private:
    ProgramRun asOwner(const std::vector<std::string>& command) const;

    std::string bin_; // /usr/lib/postgresql/<version>/bin
    // Holds the cluster, the socket and the log; declared before the server,
    // so that the server stops before its folder goes.
    ScratchFolder scratch_{"keswold-postgres"};
    std::string folder_ = scratch_.path().string();
    int port_ = 0;
    std::optional<ServerProcess> server_;
    std::string error_;
};

} // namespace keswold::testing
