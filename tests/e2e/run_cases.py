"""Runs the cases of one end-to-end module, as CTest does:

    run_cases.py MODULE               the cases that any user can run
    run_cases.py MODULE --privileged  those marked @needs_privilege

Exits 1 when a case fails, 77 (skipped, for CTest) when none failed but one
could not run for lack of privilege or for something this machine lacks (a
file system without ACLs, say, or no strace), which it says, and 0
otherwise. A case skipped because it does not apply to the build (a POSIX
matter in the Windows build) does not count.
"""

import sys
import unittest

import harness

SKIPPED = 77


def cases(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from cases(test)
        else:
            yield test


def marked(case):
    method = getattr(case, getattr(case, "_testMethodName", ""), None)
    return getattr(method, "needs_privilege", False)


def main():
    args = sys.argv[1:]
    privileged = "--privileged" in args
    names = [a for a in args if a != "--privileged"]
    if len(names) != 1:
        print(__doc__)
        return 2
    loaded = unittest.defaultTestLoader.loadTestsFromName(names[0])
    suite = unittest.TestSuite(
        case for case in cases(loaded) if marked(case) == privileged)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if not result.wasSuccessful():
        return 1
    not_run = [(case, reason) for case, reason in result.skipped
               if reason.startswith((harness.PRIVILEGE_SKIP,
                                     harness.UNSUPPORTED))]
    if not_run:
        for case, reason in not_run:
            print("skipped: %s: %s" % (case.id(), reason))
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
