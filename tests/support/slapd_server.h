// SPDX-License-Identifier: GPL-3.0-or-later

// An OpenLDAP server of a test's own: slapd with a configuration file and an
// mdb database in a scratch folder, holding one suffix, listening on
// 127.0.0.1 at a free port only; a child of the test, stopped when the
// object goes or the test process ends, whatever the outcome. The directory's administrator (the
// root DN) writes; every other entry binds with its userPassword, {CRYPT} or {ARGON2}.
#pragma once

#include "support/child_process.h"
#include "support/files.h"
#include "support/server_process.h"

#include <optional>
#include <string>
#include <vector>

namespace keswold::testing {

class SlapdServer {
  public:
    explicit SlapdServer(const std::string& suffix = "o=keswold");
    SlapdServer(const SlapdServer&) = delete;
    SlapdServer& operator=(const SlapdServer&) = delete;

    // Why the server is not running (no OpenLDAP here, bad configuration, no
    // answer); empty while it runs.
    const std::string& error() const { return error_; }
    // Where slapd or the LDAP tools are missing altogether: a reason to skip.
    bool missing() const { return missing_; }

    const std::string& suffix() const { return suffix_; }
    const std::string& rootDn() const { return rootDn_; }

    // ldapadd as the root DN with the entries of `ldif`; its status is the
    // LDAP result code (68 for an entry that already exists).
    ProgramRun add(const std::string& ldif) const;
    // ldapmodify as the root DN with the change records in the file at `path`.
    ProgramRun modify(const std::string& path) const;
    // ldapsearch -LLL as the root DN from `base`, with `args` after (scope,
    // filter, attributes); its status is the LDAP result code (32 for no such
    // object, 34 for a base that is not a DN).
    ProgramRun search(const std::string& base, const std::vector<std::string>& args) const;
    // The DN that a simple bind as `dn` with `password` is, as ldapwhoami
    // tells it; empty when the bind is refused.
    std::string whoAmI(const std::string& dn, const std::string& password) const;
    // The uid of every entry under the suffix, sorted bytewise.
    std::vector<std::string> uids() const;

  private:
    ProgramRun tool(const std::string& name, const std::vector<std::string>& args) const;
    ProgramRun asRoot(const std::string& name, const std::vector<std::string>& args) const;

    std::string suffix_;
    std::string rootDn_;
    // Holds the configuration, the database and the log; declared before the
    // server, so that the server stops before its folder goes.
    ScratchFolder scratch_{"keswold-slapd"};
    std::string folder_ = scratch_.path().string();
    std::string url_;
    bool missing_ = false;
    std::optional<ServerProcess> server_;
    std::string error_;
};

} // namespace keswold::testing
