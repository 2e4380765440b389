// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/formats/postgres.h"

#include "text/utf8.h"

namespace keswold::cli {
namespace {

// PostgreSQL cuts a longer identifier short (NAMEDATALEN - 1).
constexpr std::size_t kLongestRole = 63;

// `text` between two `quote`s, each `quote` in it doubled: a quoted
// identifier ("), or a string literal (') while standard_conforming_strings
// is on, where a backslash is an ordinary character.
std::string quoted(std::string_view text, char quote) {
    std::string result(1, quote);
    for (const char c : text) {
        if (c == quote)
            result += quote;
        result += c;
    }
    result += quote;
    return result;
}

// A dollar-quote tag that `body` does not hold, so that nothing in the body
// can end the quoted text.
std::string dollarTag(std::string_view body) {
    for (int n = 0;; ++n) {
        const std::string tag = "$role" + (n == 0 ? std::string() : std::to_string(n)) + "$";
        if (body.find(tag) == std::string_view::npos)
            return tag;
    }
}

} // namespace

std::string postgresNameFault(std::string_view name) {
    if (!isUtf8(name))
        return "not UTF-8 text, which the script is";
    if (name.size() > kLongestRole)
        return "a name longer than " + std::to_string(kLongestRole) +
               " bytes, which PostgreSQL would cut short";
    if (name.starts_with("pg_"))
        return "PostgreSQL keeps the names starting with pg_ for its own roles";
    return {};
}

void writePostgres(const std::vector<std::string>& names, const std::vector<std::string>& verifiers,
                   BufferedOutput& out) {
    const auto line = [&](std::string_view text) {
        out.append(text);
        out.append('\n');
    };
    // psql stops at the first error, and the transaction leaves every role
    // as it was.
    line("\\set ON_ERROR_STOP on");
    line("SET client_encoding = 'UTF8';");
    line("SET standard_conforming_strings = on;");
    line("BEGIN;");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string role = quoted(names[i], '"');
        const std::string body = "BEGIN IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE "
                                 "rolname = " +
                                 quoted(names[i], '\'') + ") THEN CREATE ROLE " + role +
                                 "; END IF; END";
        const std::string tag = dollarTag(body);
        line("DO " + tag + body + tag + ";");
        line("ALTER ROLE " + role + " WITH LOGIN PASSWORD " + quoted(verifiers[i], '\'') + ";");
    }
    line("COMMIT;");
}

} // namespace keswold::cli
