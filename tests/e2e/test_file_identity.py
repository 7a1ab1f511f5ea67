"""What a saved file keeps besides its content: ACLs, extended attributes
and inode flags, for backup.txt and students.csv alike, and what a new file
gets in a directory with a default ACL.

Each case runs in a directory on the disk and, where there is one, on a
tmpfs, whose support differs; what a file system lacks is skipped.
"""

import fcntl
import os
import shutil
import struct
import subprocess
import tempfile
import unittest

import test_backup
import test_saved
from harness import (BACKUP_QUESTION, FAREWELL, PROMPT, SAVE_QUESTION,
                     WINDOWS, Record, SessionTest, command, creat_input,
                     creat_output, gbk, readable, typed, unsupported)

A = Record(1, "Li", 20, "M", "2000-01-01", "Road", "123", "88.5")
OLD = b"an older file\r\n" * 10
# FS_IOC_GETFLAGS and FS_IOC_SETFLAGS, and chattr's d (no dump).
GET_FLAGS = 0x80086601
NO_DUMP = 0x00000040
ACL_ACCESS = "system.posix_acl_access"


class SavedFile:
    """One of the two files a session writes: its name, the input and the
    output of the session that writes it, and the bytes it then holds."""

    def __init__(self, name, command_input, question, saved_line, content):
        self.name = name
        self.command_input = command_input
        self.question = question
        self.saved_line = saved_line
        self.content = content

    def session(self, directory):
        return (creat_input([A]) + self.command_input + "quit\n",
                creat_output([A]) + PROMPT + self.question
                + self.saved_line(directory) + PROMPT + FAREWELL)


FILES = (
    SavedFile("backup.txt", "saved\n1\n", SAVE_QUESTION,
              test_saved.saved_line, test_saved.report_file([A])),
    SavedFile("students.csv", "backup\n1\n", BACKUP_QUESTION,
              test_backup.backed_up,
              (test_backup.HEADER
               + "\r\n1,Li,20,M,2000-01-01,Road,123,88.5\r\n").encode("gbk")),
)


def places():
    """Where the files are made: the usual temporary directory, and a
    tmpfs where there is one."""
    found = [("temporary directory", tempfile.gettempdir())]
    if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
        found.append(("tmpfs", "/dev/shm"))
    return found


def attributes(path):
    """Every extended attribute of `path` that can be listed, with its
    value."""
    return {name: os.getxattr(path, name) for name in os.listxattr(path)}


def flags(path):
    """The inode flags of `path`, or None where its file system has none."""
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    try:
        result = fcntl.ioctl(fd, GET_FLAGS, bytes(8))
    except OSError:
        return None
    finally:
        os.close(fd)
    return struct.unpack("<I", result[:4])[0]


def tool(*args):
    """Runs a tool of Debian's acl, attr or e2fsprogs; skips where it is
    missing or the file system refuses what it is asked."""
    if shutil.which(args[0]) is None:
        unsupported(args[0] + " is missing")
    proc = subprocess.run(args, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    if proc.returncode != 0:
        unsupported("%s: %s" % (" ".join(args),
                                proc.stderr.decode(errors="replace").strip()))


# What is given to the old file: (name, how). An ACL that gives the owning
# group nothing and another user read, so that its mask is not the group's
# bits; a user attribute; the no-dump flag.
ATTRIBUTES = (
    ("ACL", lambda path: tool("setfacl", "-m", "u:nobody:r,g::-", path)),
    ("user attribute", lambda path: tool("setfattr", "-n", "user.note",
                                         "-v", "kept", path)),
    ("inode flag", lambda path: tool("chattr", "+d", path)),
)


@unittest.skipIf(WINDOWS, "POSIX ACLs, attributes and flags")
class KeptIdentityTest(SessionTest):
    def place_dir(self, parent):
        holder = tempfile.TemporaryDirectory(prefix="student-records-",
                                             dir=parent)
        self.addCleanup(holder.cleanup)
        return holder.name

    def write(self, directory, saved, **run_args):
        typed_in, expected = saved.session(directory)
        self.session(typed_in, expected, cwd=directory, **run_args)

    def test_attributes_acl_and_flags_are_kept(self):
        # The file is still replaced whole (a new inode), with all of it.
        for place, parent in places():
            for saved in FILES:
                for what, give in ATTRIBUTES:
                    with self.subTest(place=place, file=saved.name,
                                      attribute=what):
                        directory = self.place_dir(parent)
                        path = os.path.join(directory, saved.name)
                        with open(path, "wb") as f:
                            f.write(OLD)
                        os.chmod(path, 0o640)
                        give(path)
                        before = os.stat(path)
                        before_attributes = attributes(path)
                        before_flags = flags(path)
                        self.write(directory, saved)
                        after = os.stat(path)
                        with open(path, "rb") as f:
                            self.assertEqual(f.read(), saved.content)
                        self.assertEqual(os.listdir(directory), [saved.name])
                        self.assertNotEqual(after.st_ino, before.st_ino)
                        self.assertEqual(after.st_mode, before.st_mode)
                        self.assertEqual(attributes(path), before_attributes)
                        self.assertEqual(flags(path), before_flags)
                        if what == "inode flag":
                            self.assertTrue(flags(path) & NO_DUMP)

    def test_what_cannot_be_copied_is_kept_by_writing_in_place(self):
        # An attribute that cannot be read, or given to the new file: the
        # content goes into the old file itself, which keeps it all.
        if not test_saved.strace_can_delay():
            unsupported("strace is missing or may not trace here")
        for call in ("fgetxattr", "fsetxattr"):
            for saved in FILES:
                with self.subTest(refused=call, file=saved.name):
                    directory = self.place_dir(tempfile.gettempdir())
                    path = os.path.join(directory, saved.name)
                    with open(path, "wb") as f:
                        f.write(OLD)
                    ATTRIBUTES[1][1](path)
                    before = os.stat(path)
                    before_attributes = attributes(path)
                    typed_in, expected = saved.session(directory)
                    proc = subprocess.run(
                        ["strace", "-qq", "-o", os.devnull,
                         "-e", "inject=%s:error=EACCES" % call, "--",
                         *command()],
                        input=typed(typed_in), stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, cwd=directory,
                        timeout=test_saved.TIMEOUT,
                        env=test_saved.traced_environment())
                    self.assertTrue(proc.stdout.endswith(gbk(
                        saved.saved_line(directory) + PROMPT + FAREWELL)),
                        readable(proc.stdout[-300:]))
                    after = os.stat(path)
                    self.assertEqual(after.st_ino, before.st_ino)
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), saved.content)
                    self.assertEqual(attributes(path), before_attributes)
                    self.assertEqual(os.listdir(directory), [saved.name])

    def test_new_file_gets_what_the_directory_default_acl_gives(self):
        # As a file made by touch would: the ACL's mask comes from the
        # default ACL, not from the umask, so the other user can read it.
        for place, parent in places():
            for saved in FILES:
                with self.subTest(place=place, file=saved.name):
                    directory = self.place_dir(parent)
                    tool("setfacl", "-d", "-m",
                         "u::rw,u:nobody:r,g::-,m::r,o::-", directory)
                    reference = os.path.join(directory, "touched")
                    mask = os.umask(0o077)
                    try:
                        os.close(os.open(reference, os.O_WRONLY | os.O_CREAT,
                                         0o666))
                    finally:
                        os.umask(mask)
                    self.write(directory, saved,
                               preexec_fn=lambda: os.umask(0o077))
                    path = os.path.join(directory, saved.name)
                    self.assertEqual(os.stat(path).st_mode,
                                     os.stat(reference).st_mode)
                    self.assertEqual(attributes(path), attributes(reference))
                    self.assertIn(ACL_ACCESS, attributes(path))


if __name__ == "__main__":
    unittest.main()
