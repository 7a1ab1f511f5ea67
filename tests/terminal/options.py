"""The program's options, answered before any dialogue: --help and -h give
a usage text, --version and -V the version, any other option one line on
standard error and status 2; a text that cannot be written gives status 1.

Usage: options.py VERSION ENCODING PROGRAM [ARG...]: the program (the build
tree's, or wine and the .exe) is run with each case's arguments added, in a
UTF-8 locale, on pipes; the help must hold its Chinese lines in ENCODING
(gbk: a pipe gets the program's own bytes). Run by CTest.
"""

import os
import subprocess
import sys

WAIT = 120

# (arguments, what standard output holds, status); standard error stays
# empty unless the status is 2.
CASES = (
    (["--version"], "version", 0),
    (["-V"], "version", 0),
    (["--help"], "help", 0),
    (["-h"], "help", 0),
    (["--bogus"], "", 2),
    (["-x"], "", 2),
    (["ignored", "--bogus"], "", 2),
)
# After "--" nothing is an option: the program starts, on an input that
# ends at once, and writes its banner.
AFTER_OPTIONS = ["--", "--bogus"]
HELP_WORDS = ("Usage:", "--help", "--version", "backup.txt", "students.csv",
              "80 columns")
HELP_CHINESE = ("用法:", "backup 命令备份和恢复的记录")


class Failure(Exception):
    pass


def check(launcher, version, encoding="utf-8"):
    """Runs every case through the `launcher` command; raises Failure."""
    env = dict(os.environ, LC_ALL="C.UTF-8")
    for arguments, output, status in CASES:
        try:
            result = subprocess.run(launcher + arguments,
                                    stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=WAIT,
                                    env=env)
        except OSError as error:
            raise Failure("cannot start %r: %s" % (launcher, error))
        stdout = result.stdout.decode("utf-8", errors="replace")
        stderr = result.stderr.decode("utf-8", errors="replace")
        where = "%r gave status %d, output %r, errors %r" % (
            arguments, result.returncode, stdout, stderr)
        if result.returncode != status:
            raise Failure(where)
        if output == "version":
            if stdout.replace("\r\n", "\n") != "student_records %s\n" % version:
                raise Failure(where)
        elif output == "help":
            missing = [word for word in HELP_WORDS if word not in stdout]
            missing += [line for line in HELP_CHINESE
                        if line.encode(encoding) not in result.stdout]
            if missing:
                raise Failure("%s: no %s" % (where, ", ".join(missing)))
        elif stdout:
            raise Failure(where)
        if status == 2:
            lines = stderr.splitlines()
            if (len(lines) != 1 or arguments[-1] not in lines[0]
                    or lines[0] != lines[0].strip()):
                raise Failure("%s: not one line naming the option, without "
                              "blanks at its ends" % where)
        elif stderr:
            raise Failure(where)
    # A full disk: the help cannot be written.
    with open("/dev/full", "wb") as full:
        result = subprocess.run(launcher + ["--help"],
                                stdin=subprocess.DEVNULL, stdout=full,
                                stderr=subprocess.PIPE, timeout=WAIT, env=env)
    if result.returncode != 1 or not result.stderr:
        raise Failure("--help to /dev/full gave status %d, errors %r"
                      % (result.returncode, result.stderr))
    result = subprocess.run(launcher + AFTER_OPTIONS, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=WAIT, env=env)
    if result.returncode != 0 or b"[creat]" not in result.stdout:
        raise Failure("%r did not start the program: status %d, output %r, "
                      "errors %r" % (AFTER_OPTIONS, result.returncode,
                                     result.stdout[:200], result.stderr))


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    try:
        check(sys.argv[3:], sys.argv[1], sys.argv[2])
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    print("ok: --help, -h, --version, -V and unknown options answered, and "
          "a help that cannot be written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
