// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/slapd_server.h"

#include "support/base64.h"
#include "support/files.h"
#include "support/free_port.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace keswold::testing {
namespace {

// The server and the four tools are looked for at these full paths; missing() is true if any is
// absent.
constexpr const char* kSlapd = "/usr/sbin/slapd";
constexpr const char* kToolFolder = "/usr/bin/";
constexpr const char* kTools[] = {"ldapadd", "ldapmodify", "ldapsearch", "ldapwhoami"};
// Written as the plain rootpw of the configuration. asRoot and the start-up check bind with it.
constexpr const char* kRootPassword = "keswold-root-password";

// For suffix "o=keswold" the constructor passes the root DN "cn=keswold-root,o=keswold". The first
// matching access rule applies, so userPassword can be used to bind but never read, and everything
// else is readable.
std::string configuration(const std::string& folder, const std::string& suffix,
                          const std::string& rootDn) {
    std::string text = "include /etc/ldap/schema/core.schema\n"
                       "include /etc/ldap/schema/cosine.schema\n"
                       "modulepath /usr/lib/ldap\n"
                       "moduleload back_mdb\n"
                       "moduleload argon2\n"
                       // Nothing for the machine's log.
                       "loglevel none\n"
                       // A password is for binding only.
                       "access to attrs=userPassword by anonymous auth by * none\n"
                       "access to * by * read\n";
    text += "database mdb\n";
    // The suffix is quoted, so a suffix with spaces stays one value.
    text += "suffix \"" + suffix + "\"\n";
    text += "rootdn \"" + rootDn + "\"\n";
    text += std::string("rootpw ") + kRootPassword + "\n";
    // slapd does not create this folder; the constructor makes it before writing the file.
    text += "directory " + folder + "/data\n";
    // 16777216 bytes (16 MiB) is the largest the mdb map may grow. dbnosync skips flushing to
    // disk.
    text += "maxsize 16777216\n"
            "dbnosync\n";
    return text;
}

} // namespace

SlapdServer::SlapdServer(const std::string& suffix)
    : suffix_(suffix), rootDn_("cn=keswold-root," + suffix) {
    // Set first, so that missing() can tell an absent installation from a failed start.
    missing_ = !fs::exists(kSlapd) ||
               std::any_of(std::begin(kTools), std::end(kTools), [](const char* name) {
                   return !fs::exists(std::string(kToolFolder) + name);
               });
    if (missing_) {
        error_ = "OpenLDAP's server or its tools are not installed (packages slapd, ldap-utils)";
        return;
    }
    if (folder_.empty()) {
        error_ = "cannot make a scratch folder";
        return;
    }
    const std::string conf = folder_ + "/slapd.conf";
    // create_directory also returns false for a folder that already exists. The scratch folder is
    // new, so this means it could not be made.
    if (!fs::create_directory(folder_ + "/data") ||
        !writeWholeFile(conf, configuration(folder_, suffix_, rootDn_))) {
        error_ = "cannot write the server's files in " + folder_;
        return;
    }
    url_ = "ldap://127.0.0.1:" + std::to_string(freePort()) + "/";
    // -d keeps slapd in the foreground, a child of the test's own.
    server_.emplace(kSlapd, std::vector<std::string>{"-d", "0", "-f", conf, "-h", url_},
                    folder_ + "/log");
    // The server counts as ready once the root DN can bind over TCP. If slapd exits first, the
    // wait ends at once.
    if (!server_->waitUntil([this] { return !whoAmI(rootDn_, kRootPassword).empty(); },
                            std::chrono::seconds(10)))
        // slaptest tells what slapd finds wrong in its configuration.
        error_ = "slapd did not start at " + url_ + ": " + readWholeFile(folder_ + "/log") +
                 runProgram("/usr/sbin/slaptest", {"-u", "-f", conf}).err;
}

ProgramRun SlapdServer::tool(const std::string& name, const std::vector<std::string>& args) const {
    // No ldap.conf or .ldaprc of the machine's or the user's.
    std::vector<std::string> line{"LDAPNOINIT=1", kToolFolder + name, "-x", "-H", url_};
    line.insert(line.end(), args.begin(), args.end());
    return runProgram("/usr/bin/env", line);
}

ProgramRun SlapdServer::asRoot(const std::string& name,
                               const std::vector<std::string>& args) const {
    // The bind options come before the caller's, so each call made through asRoot binds as the
    // root DN.
    std::vector<std::string> line{"-D", rootDn_, "-w", kRootPassword};
    line.insert(line.end(), args.begin(), args.end());
    return tool(name, line);
}

ProgramRun SlapdServer::add(const std::string& ldif) const {
    // Every call writes the same file, replacing the entries of the call before.
    const std::string path = folder_ + "/add.ldif";
    writeWholeFile(path, ldif);
    return asRoot("ldapadd", {"-f", path});
}

ProgramRun SlapdServer::modify(const std::string& path) const {
    return asRoot("ldapmodify", {"-f", path});
}

ProgramRun SlapdServer::search(const std::string& base,
                               const std::vector<std::string>& args) const {
    // -LLL gives bare LDIF without comments or version, and ldif-wrap=no keeps each value on one
    // line, which uids parses line by line.
    std::vector<std::string> line{"-LLL", "-o", "ldif-wrap=no", "-b", base};
    line.insert(line.end(), args.begin(), args.end());
    return asRoot("ldapsearch", line);
}

std::string SlapdServer::whoAmI(const std::string& dn, const std::string& password) const {
    const ProgramRun run = tool("ldapwhoami", {"-D", dn, "-w", password});
    if (run.status != 0 || !run.out.starts_with("dn:"))
        return "";
    // ldapwhoami prints "dn:" and the DN, then a newline: "dn:cn=a,o=keswold\n" gives
    // "cn=a,o=keswold".
    return run.out.substr(3, run.out.find('\n') - 3);
}

std::vector<std::string> SlapdServer::uids() const {
    std::vector<std::string> uids;
    // The search asks for the uid attribute only, of every entry that has one under the suffix.
    for (const std::string& line : linesOf(search(suffix_, {"(uid=*)", "uid"}).out)) {
        if (line.starts_with("uid: "))
            uids.push_back(line.substr(5));
        else if (line.starts_with("uid:: "))
            uids.push_back(fromBase64(line.substr(6)).value_or("<not base64: " + line + ">"));
    }
    // std::string compares char by char, which gives the bytewise order the header promises.
    std::sort(uids.begin(), uids.end());
    return uids;
}

} // namespace keswold::testing
