"""The manual pages as man shows them: groff must format each one without
a warning (a line it cannot break, an unknown request, a bad escape, a
character the device lacks), at the width of an ordinary terminal and of a
narrow one, and the Chinese page must keep its lines within the width, which
troff can only do at the break points the page marks. A page written in
ASCII must also format for an ASCII terminal (man in the C locale).

Run by CTest with the pages as arguments. Exits 77 (skipped) where groff is
missing.
"""

import shutil
import subprocess
import sys
import unicodedata

SKIPPED = 77


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1
               for c in line)


def main():
    if not shutil.which("groff"):
        print("skipped: groff missing")
        return SKIPPED
    failures = []
    for page in sys.argv[1:]:
        with open(page, "rb") as f:
            devices = ["utf8"] + (["ascii"] if f.read().isascii() else [])
        for device, width in [(d, w) for d in devices for w in (80, 60)]:
            result = subprocess.run(
                ["groff", "-k", "-man", "-T" + device, "-ww", "-rcR=1",
                 "-rLL=%dn" % (width - 2), "-P-cbou", page],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            text = result.stdout.decode("utf-8", errors="replace")
            if result.returncode != 0 or result.stderr:
                failures.append("%s at %d columns (%s): %s" % (
                    page, width, device,
                    result.stderr.decode(errors="replace")))
            wide = [line for line in text.splitlines()
                    if columns(line) > width]
            if wide:
                failures.append("%s at %d columns: lines too wide: %r"
                                % (page, width, wide))
            if "student_records" not in text:
                failures.append("%s: nothing formatted" % page)
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print("ok: %d pages format cleanly" % (len(sys.argv) - 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
