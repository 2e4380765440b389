# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads keswold-cli's hashed output back with real parsers (csv, json and
PyYAML for cloud-init user-data) and prints one record a line, its fields
separated by tabs: name (empty without names), password (empty where the
format holds none) and hash. A document that is not what its format
promises ends the script with status 3 and the reason.

Usage: read_hashes.py plain|chpasswd|csv|json|cloud-init|people|people-json FILE
(people: the name,password CSV of --people; people-json: its json form)
"""
import csv
import io
import json
import sys

import yaml


def records(kind, text):
    if kind == "plain":
        return [("", "", line) for line in text.splitlines()]
    if kind == "chpasswd":
        return [tuple([line.split(":", 1)[0], ""] + [line.split(":", 1)[1]])
                for line in text.splitlines()]
    if kind == "csv":
        rows = list(csv.DictReader(io.StringIO(text, newline="")))
        return [(r.get("name", ""), r["password"], r["hash"]) for r in rows]
    if kind == "people":
        rows = list(csv.DictReader(io.StringIO(text, newline="")))
        if any(set(r) - {"name", "password"} for r in rows):
            sys.exit("columns other than name and password")
        return [(r.get("name", ""), r["password"], "") for r in rows]
    if kind == "people-json":
        return [(r.get("name", ""), r["password"], "") for r in json.loads(text)]
    if kind == "json":
        return [(r.get("name", ""), r["password"], r["hash"]) for r in json.loads(text)]
    if kind == "cloud-init":
        if not text.startswith("#cloud-config\n"):
            sys.exit("no #cloud-config line first")
        document = yaml.safe_load(text)
        if sorted(document) not in (["users"], ["chpasswd", "users"]):
            sys.exit("keys other than users and chpasswd: %r" % list(document))
        if document["users"][:1] != ["default"]:
            sys.exit("the image's default user is not first: %r" % document["users"][:1])
        out = []
        for user in document["users"][1:]:
            if sorted(user) != ["hashed_passwd", "lock_passwd", "name"]:
                sys.exit("unexpected keys: %r" % sorted(user))
            if user["lock_passwd"] is not False:
                sys.exit("lock_passwd is %r" % user["lock_passwd"])
            if not isinstance(user["name"], str) or not isinstance(user["hashed_passwd"], str):
                sys.exit("a name or hash is not text: %r" % user)
            out.append((user["name"], "", user["hashed_passwd"]))
        # --expire: the same users and hashes again, for chpasswd's expire.
        if "chpasswd" in document:
            expiring = [(u["name"], "", u["password"]) for u in document["chpasswd"]["users"]
                        if u.get("type") == "hash"]
            if document["chpasswd"].get("expire") is not True or expiring != out:
                sys.exit("chpasswd does not expire the users: %r" % document["chpasswd"])
        return out
    sys.exit("unknown kind " + kind)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    text = open(path, "rb").read().decode("utf-8")
    for record in records(kind, text):
        sys.stdout.write("\t".join(record) + "\n")


if __name__ == "__main__":
    try:
        main()
    except SystemExit:
        raise
    except Exception as error:  # a parser's complaint is the test's answer
        sys.stderr.write("%s: %s\n" % (type(error).__name__, error))
        sys.exit(3)
