# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs cloud-init's own users-and-groups and set-passwords modules on a
user-data file, as the first boot of a Debian image would: the distro and
its default user from the installed /etc/cloud/cloud.cfg. It changes the
machine's accounts, so the test runs it in a throwaway copy of /etc.

Usage: run_cloud_init.py USER-DATA SCRATCH-FOLDER
"""
import inspect
import logging
import sys

import yaml
from cloudinit import cloud, distros, helpers, util
from cloudinit.config import cc_set_passwords, cc_users_groups


class NoCloud:
    """The data source: a cloud that offers no SSH keys."""

    def get_public_ssh_keys(self):
        return []


def run(module, cfg, machine, log):
    # cloud-init 22 hands the modules a logger; later versions do not.
    if "log" in inspect.signature(module.handle).parameters:
        module.handle(module.__name__, cfg, machine, log, [])
    else:
        module.handle(module.__name__, cfg, machine, [])


def main():
    user_data, scratch = sys.argv[1], sys.argv[2]
    cfg = yaml.safe_load(open(user_data, encoding="utf-8"))
    system = util.read_conf("/etc/cloud/cloud.cfg")["system_info"]
    paths = helpers.Paths({"cloud_dir": scratch, "run_dir": scratch})
    distro = distros.fetch(system["distro"])(system["distro"], system, paths)
    machine = cloud.Cloud(NoCloud(), paths, cfg, distro, helpers.Runners(paths))
    logging.basicConfig(stream=sys.stderr, level=logging.WARNING)
    log = logging.getLogger("run_cloud_init")
    for module in (cc_users_groups, cc_set_passwords):
        run(module, cfg, machine, log)
    print(distro.get_default_user()["name"])


if __name__ == "__main__":
    main()
