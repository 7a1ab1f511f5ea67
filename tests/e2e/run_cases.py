"""Runs the cases of one end-to-end module, as CTest does:

    run_cases.py NAME               the cases that any user can run
    run_cases.py NAME --privileged  those marked @needs_privilege
    run_cases.py --list MODULE      the classes of MODULE that hold cases

NAME is a module or one class of it (test_saved.SavedTest), so that CTest
can run the classes side by side. --list prints a line a class and part,
"CLASS ordinary" or "CLASS privileged", with " alone" after it for a class
whose `runs_alone` is set: it changes a setting of the whole machine, and
nothing else may run meanwhile.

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


def list_classes(module):
    parts = {}
    for case in cases(unittest.defaultTestLoader.loadTestsFromName(module)):
        part = "privileged" if marked(case) else "ordinary"
        name = type(case).__name__
        alone = " alone" if getattr(type(case), "runs_alone", False) else ""
        parts.setdefault((name, part), alone)
    for (name, part), alone in sorted(parts.items()):
        print("%s %s%s" % (name, part, alone))
    return 0


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--list":
        return list_classes(args[1])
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
