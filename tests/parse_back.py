# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads keswold-cli's csv or json output back with Python's own parsers and
prints each record as hex bytes, one line each: the password, then the name
when there is one. Text is turned back into password bytes through
Windows-1252 (Latin-1 where it leaves a hole), so the bytes can be compared
with the batch the program made.

Usage: parse_back.py csv|json FILE [utf8]
"""
import csv
import io
import json
import sys


def to_bytes(text):
    out = bytearray()
    for ch in text:
        try:
            out += ch.encode("cp1252")
        except UnicodeEncodeError:
            out += ch.encode("latin-1")
    return bytes(out)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    utf8 = len(sys.argv) > 3
    data = open(path, "rb").read()
    if kind == "json":
        records = json.loads(data.decode("utf-8", errors="strict"))
        rows = []
        for record in records:
            if isinstance(record, dict):
                assert sorted(record) == ["name", "password"], record
                rows.append((to_bytes(record["password"]), record["name"].encode("utf-8")))
            else:
                rows.append((to_bytes(record),))
    else:
        text = data.decode("utf-8", errors="strict") if utf8 else data.decode("latin-1")
        reader = csv.reader(io.StringIO(text, newline=""), strict=True)
        header = next(reader)
        rows = []
        for record in reader:
            assert len(record) == len(header), record
            if header == ["name", "password"]:
                name = record[0].encode("utf-8") if utf8 else record[0].encode("latin-1")
                rows.append(((to_bytes(record[1]) if utf8 else record[1].encode("latin-1")), name))
            else:
                assert header == ["password"], header
                rows.append(((to_bytes(record[0]) if utf8 else record[0].encode("latin-1")),))
    for row in rows:
        print(" ".join(field.hex() for field in row))


main()
