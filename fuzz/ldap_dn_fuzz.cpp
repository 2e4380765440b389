// SPDX-License-Identifier: GPL-3.0-or-later

// The DN reader behind --ldap-base, on any bytes; and the escaping of a name
// into a DN: every name of UTF-8 text, escaped, is read back as exactly one
// value, itself, whatever base follows it.
#include "fuzz_check.h"

#include "cli/formats/ldap_dn.h"
#include "text/utf8.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

using keswold::cli::escapedDnValue;
using keswold::cli::ldapDnFault;
using keswold::cli::ldapDnValues;
using keswold::fuzz::quoted;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string base = input.ConsumeRandomLengthString(128);
    const std::string name = input.ConsumeRemainingBytesAsString();

    const auto baseValues = ldapDnValues(base);
    FUZZ_CHECK(baseValues.has_value() == ldapDnFault(base).empty(), quoted(base));
    if (name.empty())
        return 0;
    const std::string dn = "uid=" + escapedDnValue(name) + (baseValues ? "," + base : ",o=x");
    const std::string fault = ldapDnFault(dn);
    if (!keswold::isUtf8(name)) {
        FUZZ_CHECK(fault == "a value is not UTF-8 text", quoted(dn) + ": " + fault);
        return 0;
    }
    const auto values = ldapDnValues(dn);
    FUZZ_CHECK(values, quoted(name) + " escaped as " + quoted(dn) + ": " + fault);
    FUZZ_CHECK(values->front() == name, quoted(name) + " read back as " + quoted(values->front()));
    FUZZ_CHECK(values->size() == 1 + (baseValues ? baseValues->size() : 1), quoted(dn));
    return 0;
}
