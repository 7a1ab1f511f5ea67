"""The Debian package of a build tree configured once, as the README's steps
make it, passes lintian.

The sources at STUDENT_RECORDS_SOURCE_DIR are configured with the release
preset into a new build tree (tests off), built and packaged by cpack in
that tree, and the .deb is checked with `lintian -E -I --pedantic`. Every
tag lintian gives fails the test, but for the ones in ACCEPTED. A setting
that only a second configure fills in (the maintainer of the changelog, say)
shows here, where a tree configured twice would hide it.

Run by CTest (label "packaging"; .ci/run runs it). Exits 77 (skipped) where
lintian is missing, 1 on a failure.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
# Tags lintian gives this package that say nothing wrong with it, each with
# the reason it stays.
ACCEPTED = {
    # The program is built with _FORTIFY_SOURCE=2, but calls none of the C
    # library functions that have a checked form: nothing to fortify.
    "hardening-no-fortify-functions",
}


class Failure(Exception):
    pass


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = result.stdout.decode(errors="replace")
    if result.returncode != 0:
        raise Failure("%s failed in %s:\n%s" % (" ".join(command), cwd,
                                                output))
    return output


def package(source, build):
    run(["cmake", "--preset", "release", "-B", build,
         "-DSTUDENT_RECORDS_TESTS=OFF"], source)
    run(["cmake", "--build", build], source)
    run(["cpack"], build)
    debs = glob.glob(os.path.join(build, "packages", "*.deb"))
    if len(debs) != 1:
        raise Failure("cpack made %d .deb files, not one: %s" % (len(debs),
                                                                  debs))
    return debs[0]


def tags(lintian_output):
    """The tags of lintian's lines ("X: package type: tag details")."""
    found = []
    for line in lintian_output.splitlines():
        parts = line.split(": ", 2)
        if len(parts) == 3 and len(parts[0]) == 1:
            found.append((parts[2].split(" ", 1)[0], line))
        elif line.strip():
            found.append((None, line))
    return found


def main():
    lintian = shutil.which("lintian")
    if lintian is None:
        print("skipped: lintian is missing (Debian package lintian)")
        return SKIPPED
    source = os.environ.get("STUDENT_RECORDS_SOURCE_DIR", "")
    try:
        with tempfile.TemporaryDirectory(prefix="student-records-pl-") as top:
            deb = package(source, os.path.join(top, "build"))
            # Its tags on standard output; on standard error, what it says
            # of itself (that it runs as root, for one).
            result = subprocess.run(
                [lintian, "-E", "-I", "--pedantic", deb],
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE)
            output = result.stdout.decode(errors="replace")
            unexpected = [line for tag, line in tags(output)
                          if tag not in ACCEPTED]
            if unexpected:
                raise Failure("lintian on %s:\n%s" % (
                    os.path.basename(deb), "\n".join(unexpected)))
            # An error or a warning tag makes lintian exit with 1; with
            # none, 1 or more is its own failure.
            if result.returncode != 0:
                raise Failure("lintian exited with %d:\n%s%s" % (
                    result.returncode, output,
                    result.stderr.decode(errors="replace")))
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    print("ok: %s from one configure is lintian-clean%s" % (
        os.path.basename(deb), "" if not output.strip()
        else " but for:\n" + output.rstrip()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
