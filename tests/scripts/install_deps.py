"""scripts/install-deps changes nothing it does not have to: it installs only
what is missing, with --no-remove, never asks for luit (the program talks to
the terminal itself), and needs root (or sudo) only when it has something to
install.

The script runs on a PATH of stand-ins: dpkg-query says installed for every
package but those in MISSING, apt-get, sudo and localedef write what they
were asked to a log, and id says the
user is not root. Exits 1 on a failure, 0 when all is well.
"""

import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                      "scripts", "install-deps")

STAND_INS = {
    "dpkg-query": 'for p in $MISSING; do [ "$p" = "$3" ] && exit 1; done\n'
                  'printf "ii "\n',
    "apt-get": 'echo "apt-get $*" >>"$LOG"\n',
    "sudo": 'echo "sudo" >>"$LOG"\nexec "$@"\n',
    "localedef": 'echo "localedef $*" >>"$LOG"\n',
    "id": 'echo 1000\n',
    "locale": 'echo zh_CN.gbk\n',
}
REAL_TOOLS = ("env", "grep", "tee", "cat")

# (case, missing packages, sudo there, exit status, what the
# log holds: the lines expected, in order)
CASES = (
    ("nothing missing, no root, no sudo", "", False, 0, []),
    ("a package missing, no sudo", "tmux", False, 1, []),
    ("a package missing, with sudo", "tmux", True, 0,
     ["sudo", "apt-get -q update", "sudo",
      "apt-get -q install -y --no-remove -o DPkg::Lock::Timeout=600 tmux"]),
    ("luit and xfonts-encodings are not needed", "luit xfonts-encodings",
     True, 0, []),
)


def run_case(missing, sudo):
    with tempfile.TemporaryDirectory(prefix="student-records-deps-") as d:
        tools = os.path.join(d, "bin")
        os.mkdir(tools)
        for name, body in STAND_INS.items():
            if name == "sudo" and not sudo:
                continue
            path = os.path.join(tools, name)
            with open(path, "w", encoding="ascii") as f:
                f.write("#!/bin/sh\n" + body)
            os.chmod(path, 0o755)
        for name in REAL_TOOLS:
            os.symlink(shutil.which(name), os.path.join(tools, name))
        log = os.path.join(d, "log")
        env = {"PATH": tools, "LOG": log, "MISSING": missing}
        result = subprocess.run([shutil.which("bash"), SCRIPT], env=env,
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=60)
        lines = []
        if os.path.exists(log):
            with open(log, encoding="ascii") as f:
                lines = f.read().splitlines()
        return result.returncode, lines, result.stdout.decode(errors="replace")


def check_what_needs_root():
    """Without root or sudo, the script says what it wanted root for."""
    status, _, output = run_case("tmux acl", False)
    wanted = ("install-deps: installing tmux acl needs root: run as root, or "
              "install sudo")
    if status != 1 or wanted not in output.splitlines():
        print("FAILED (what needs root): status %d; wanted 1 and the line %r; "
              "it said:\n%s" % (status, wanted, output))
        return 1
    print("ok: what needs root")
    return 0


def main():
    failures = check_what_needs_root()
    for name, missing, sudo, status, expected in CASES:
        got_status, lines, output = run_case(missing, sudo)
        if (got_status, lines) != (status, expected):
            failures += 1
            print("FAILED (%s): status %d, asked %r; wanted status %d, %r; "
                  "it said:\n%s" % (name, got_status, lines, status, expected,
                                    output))
        else:
            print("ok: %s" % name)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
