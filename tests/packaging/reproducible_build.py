"""Two builds of one commit with the same SOURCE_DATE_EPOCH give the same
bytes: the program and the Debian package.

The commit checked out at STUDENT_RECORDS_SOURCE_DIR is exported twice, to
directories at paths of different lengths, and each copy is configured,
built and packaged with the release preset (tests off), SOURCE_DATE_EPOCH
set to the commit's time, as a packager would. Any path of the checkout or
the build tree that reached a file, or any date but SOURCE_DATE_EPOCH,
makes the two differ.

Run by CTest (label "reproducible"; .ci/run runs it). Exits 77 (skipped)
where the sources are no git checkout, 1 on a failure.
"""

import filecmp
import os
import subprocess
import sys
import tempfile

SKIPPED = 77
# Files compared, relative to the build tree.
COMPARED = ("student_records", "packages/student-records_1.0.0_amd64.deb")


class Failure(Exception):
    pass


def run(command, cwd, env):
    result = subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        raise Failure("%s failed in %s:\n%s" % (
            " ".join(command), cwd, result.stdout.decode(errors="replace")))
    return result.stdout.decode(errors="replace")


def export(source, commit, destination):
    os.makedirs(destination)
    archive = subprocess.run(["git", "-C", source, "archive", commit],
                             stdout=subprocess.PIPE, check=True).stdout
    subprocess.run(["tar", "-x", "-C", destination], input=archive,
                   check=True)


def build(source, env):
    for command in (["cmake", "--preset", "release",
                     "-DSTUDENT_RECORDS_TESTS=OFF"],
                    ["cmake", "--build", "--preset", "release"],
                    ["cpack", "--preset", "release"]):
        run(command, source, env)
    return os.path.join(source, "build", "release")


def main():
    source = os.environ.get("STUDENT_RECORDS_SOURCE_DIR", "")
    try:
        commit = subprocess.run(
            ["git", "-C", source, "rev-parse", "--verify", "HEAD"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            check=True).stdout.decode().strip()
        epoch = subprocess.run(
            ["git", "-C", source, "log", "-1", "--format=%ct", commit],
            stdout=subprocess.PIPE, check=True).stdout.decode().strip()
    except (OSError, subprocess.CalledProcessError):
        print("skipped: %r is no git checkout" % source)
        return SKIPPED
    env = dict(os.environ, SOURCE_DATE_EPOCH=epoch)
    # The builds' own choices, not the caller's.
    for name in ("CXXFLAGS", "LDFLAGS", "CPPFLAGS", "CMAKE_BUILD_TYPE"):
        env.pop(name, None)
    try:
        with tempfile.TemporaryDirectory(prefix="student-records-rb-") as top:
            trees = []
            for place in ("a", os.path.join("second", "much-longer-place")):
                copy = os.path.join(top, place, "student_records")
                export(source, commit, copy)
                trees.append(build(copy, env))
            for name in COMPARED:
                first, second = (os.path.join(t, name) for t in trees)
                if not filecmp.cmp(first, second, shallow=False):
                    raise Failure("%s differs between the two builds" % name)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    print("ok: commit %s built twice with SOURCE_DATE_EPOCH=%s: %s "
          "identical" % (commit[:12], epoch, ", ".join(COMPARED)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
