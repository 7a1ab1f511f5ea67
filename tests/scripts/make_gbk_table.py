"""util/gbk_table.cc is what scripts/make-gbk-table makes now: the script is
run into a temporary file, which must hold the same bytes. So the table's
two sources, Python's gbk codec and the GNU C library's GBK converter, are
checked against each other, and the table against both, on every run.

Exits 77 (skipped) where the C library has no GBK converter to check
against (iconv_open refuses it), 1 on a failure, 0 when the table is
current.
"""

import ctypes
import ctypes.util
import os
import subprocess
import sys
import tempfile

SKIPPED = 77
TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(TOP, "scripts", "make-gbk-table")
TABLE = os.path.join(TOP, "util", "gbk_table.cc")


def glibc_has_gbk():
    """Whether the C library's iconv converts from GBK here."""
    try:
        libc = ctypes.CDLL(ctypes.util.find_library("c"))
        libc.iconv_open.restype = ctypes.c_void_p
        libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        libc.iconv_close.argtypes = [ctypes.c_void_p]
    except (OSError, AttributeError):
        return False
    cd = libc.iconv_open(b"UTF-32BE", b"GBK")
    if cd in (None, ctypes.c_void_p(-1).value):
        return False
    libc.iconv_close(cd)
    return True


def main():
    if not glibc_has_gbk():
        print("skipped: the C library has no GBK converter (iconv) here")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="student-records-gbk-") as d:
        made = os.path.join(d, "gbk_table.cc")
        result = subprocess.run([sys.executable, SCRIPT, made],
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        if result.returncode != 0:
            print("FAILED: scripts/make-gbk-table exited with %d:\n%s"
                  % (result.returncode, result.stdout.decode(errors="replace")))
            return 1
        with open(made, "rb") as f:
            new = f.read()
    with open(TABLE, "rb") as f:
        old = f.read()
    if new != old:
        old_lines, new_lines = old.splitlines(), new.splitlines()
        first = next((n for n, (a, b) in enumerate(zip(old_lines, new_lines))
                      if a != b), min(len(old_lines), len(new_lines)))
        print("FAILED: util/gbk_table.cc is not what scripts/make-gbk-table "
              "makes now (first difference at line %d); rerun the script"
              % (first + 1))
        return 1
    print("ok: util/gbk_table.cc is what scripts/make-gbk-table makes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
