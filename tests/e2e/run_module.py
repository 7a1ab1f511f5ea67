"""Runs one module of end-to-end tests, as CTest does.

The status is 0 when every test passed, 1 when any failed, and 77 (which
CTest counts as skipped) when none failed but some could not run on this
machine: a file system without ACLs, say, or no strace. A test skipped
because it does not apply to the build (a POSIX matter in the Windows
build) does not count.
"""

import sys
import unittest

import harness


def main(name):
    suite = unittest.defaultTestLoader.loadTestsFromName(name)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if any(reason.startswith(harness.UNSUPPORTED)
           for _, reason in result.skipped):
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
