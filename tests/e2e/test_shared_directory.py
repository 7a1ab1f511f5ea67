"""Saving in a directory that others may write, such as /tmp: the program
follows no link and opens no file that the kernel would refuse to an
editor's save, under the kernel's fs.protected_* settings as they stand.

The settings are machine-wide: each case sets them for its own run only and
puts them back, and CTest runs this module's privileged part alone. The
planting user is nobody; the user who saves is root, whom these rules bind
as well.
"""

import contextlib
import os
import stat
import subprocess
import unittest

import test_saved
from harness import (BACKUP_QUESTION, FAREWELL, PROMPT, TIMEOUT, WINDOWS,
                     Record, SessionTest, banner, build_date, creat_input,
                     creat_output, gbk, needs_privilege, readable, typed)
from harness import command as command_line

A = Record(1, "Li", 20, "M", "2000-01-01", "Road", "123", "88.5")
CANNOT_OPEN = "文件无法打开.\n"
NOBODY = 65534
PRECIOUS = b"the victim's own file\r\n"
SETTINGS = ("protected_symlinks", "protected_regular", "protected_fifos")

POSIX_ONLY = unittest.skipIf(WINDOWS, "a POSIX file system matter")


def setting_path(name):
    return "/proc/sys/fs/" + name


@contextlib.contextmanager
def kernel_settings(**values):
    """Sets fs.protected_* to `values` for the body only, and puts back what
    was there, whatever the body does."""
    before = {}
    try:
        for name, value in values.items():
            with open(setting_path(name)) as f:
                before[name] = f.read().strip()
            with open(setting_path(name), "w") as f:
                f.write(str(value))
        yield
    finally:
        for name, value in before.items():
            with open(setting_path(name), "w") as f:
                f.write(value)


def session_of(command, directory):
    """Input and expected output up to the outcome of `command` ("saved" or
    "backup") on a list of A."""
    typed = creat_input([A]) + ("saved\n1\n" if command == "saved"
                                else "backup\n1\n")
    written = creat_output([A]) + PROMPT + (
        test_saved.SAVE_QUESTION if command == "saved" else BACKUP_QUESTION)
    return typed, written


def success(directory, name):
    return ("备份成功.备份文件位于" + os.path.realpath(directory) + "/" + name
            + "\n")


def kernel_refuses(action):
    """True when the kernel refuses `action` to this process, which runs as
    the program does."""
    try:
        action()
    except PermissionError:
        return True
    except FileNotFoundError:
        return False
    return False


@POSIX_ONLY
class SharedDirectoryTest(SessionTest):
    # The fs.protected_* settings are the whole machine's.
    runs_alone = True

    def setUp(self):
        if os.geteuid() != 0:
            self.skip_unprivileged("root, to set fs.protected_* and to "
                                   "plant files as nobody")
        for name in SETTINGS:
            # Written back as it is: a container may keep them read-only.
            try:
                with open(setting_path(name)) as f:
                    value = f.read()
                with open(setting_path(name), "w") as f:
                    f.write(value)
            except OSError as error:
                self.skip_unprivileged("fs.%s cannot be set here: %s"
                                       % (name, error))

    def shared_directory(self, mode=0o1777):
        """A directory like /tmp, root's, beside the victim's home."""
        parent = self.temp_dir()
        os.chmod(parent, 0o755)
        shared = os.path.join(parent, "shared")
        home = os.path.join(parent, "home")
        os.mkdir(shared)
        os.mkdir(home)
        os.chmod(shared, mode)
        return shared, home

    def run_command(self, command, directory, name, outcome):
        typed, written = session_of(command, directory)
        self.session(typed + "quit\n", written + outcome + PROMPT + FAREWELL,
                     cwd=directory)

    @needs_privilege
    def test_a_link_is_followed_only_where_the_kernel_follows_it(self):
        # nobody's links lead to a file of the victim's and to a name where
        # there is none yet; the victim's own link is always followed. The
        # save follows a link exactly where the victim's shell would.
        cases = [(command, owner, dangling, protect)
                 for command, dangling in (("saved", False),
                                           ("backup", True))
                 for owner in (NOBODY, 0)
                 for protect in (1, 0)]
        for command, owner, dangling, protect in cases:
            name = "backup.txt" if command == "saved" else "students.csv"
            with self.subTest(file=name, link_owner=owner,
                              dangling=dangling, protected_symlinks=protect):
                shared, home = self.shared_directory()
                link = os.path.join(shared, name)
                target = os.path.join(home, "precious")
                if not dangling:
                    test_saved.write_file(target, PRECIOUS)
                os.symlink(target, link)
                os.lchown(link, owner, owner)
                with kernel_settings(protected_symlinks=protect):
                    refused = kernel_refuses(lambda: os.stat(link))
                    self.assertEqual(refused, owner == NOBODY and protect == 1)
                    self.run_command(command, shared, name,
                                     CANNOT_OPEN if refused
                                     else success(shared, name))
                self.assertEqual(os.readlink(link), target)
                self.assertEqual(os.listdir(shared), [name])
                if refused:
                    self.assertEqual(os.listdir(home),
                                     [] if dangling else ["precious"])
                    if not dangling:
                        self.assertEqual(test_saved.read_file(target),
                                         PRECIOUS)
                else:
                    self.assertEqual(os.listdir(home), ["precious"])
                    self.assertNotEqual(test_saved.read_file(target),
                                        PRECIOUS)

    @needs_privilege
    def test_another_users_file_or_fifo_is_opened_only_as_the_kernel_allows(
            self):
        # nobody's empty file, writable by all, and nobody's FIFO with a
        # reader, in a sticky directory of root's that all may write, or
        # that only its group may (which only the stricter setting 2
        # covers). Where an editor's save (O_CREAT) is refused, the program
        # writes nothing; elsewhere it writes into them.
        cases = [(command, mode, protect)
                 for command in ("saved", "backup")
                 for mode, protect in ((0o1777, 2), (0o1777, 1), (0o1777, 0),
                                       (0o1770, 2), (0o1770, 1))]
        for command, mode, protect in cases:
            name = "backup.txt" if command == "saved" else "students.csv"
            fifo = command == "backup"
            with self.subTest(file=name, fifo=fifo, directory=oct(mode),
                              protected=protect):
                shared, _ = self.shared_directory(mode)
                path = os.path.join(shared, name)
                reader = None
                if fifo:
                    os.mkfifo(path)
                    reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
                    self.addCleanup(os.close, reader)
                else:
                    test_saved.write_file(path, b"")
                os.chown(path, NOBODY, NOBODY)
                os.chmod(path, 0o666)
                with kernel_settings(protected_regular=protect,
                                     protected_fifos=protect):
                    refused = kernel_refuses(lambda: os.close(os.open(
                        path, os.O_WRONLY | os.O_CREAT | os.O_NONBLOCK)))
                    self.run_command(command, shared, name,
                                     CANNOT_OPEN if refused
                                     else success(shared, name))
                self.assertEqual(refused, protect == 2 or mode == 0o1777
                                 and protect == 1)
                after = os.lstat(path)
                self.assertEqual(after.st_uid, NOBODY)
                self.assertEqual(os.listdir(shared), [name])
                if fifo:
                    self.assertTrue(stat.S_ISFIFO(after.st_mode))
                    try:
                        received = os.read(reader, 1 << 16)
                    except BlockingIOError:
                        received = b""
                    self.assertEqual(received == b"", refused)
                else:
                    self.assertEqual(after.st_size == 0, refused)


@POSIX_ONLY
class DropBoxTest(SessionTest):
    """A directory its user may write in but not read (mode 0300, a drop
    box): it cannot be opened to be flushed after the rename, so its whole
    file system is."""

    def test_the_rename_is_flushed_all_the_same(self):
        test_saved.check_strace()
        for command, fails in (("saved", False), ("backup", False),
                               ("saved", True)):
            name = "backup.txt" if command == "saved" else "students.csv"
            with self.subTest(file=name, flush_fails=fails):
                parent = self.temp_dir()
                os.chmod(parent, 0o755)
                directory = os.path.join(parent, "box")
                os.mkdir(directory)
                run_args = {}
                if os.geteuid() == 0:
                    # Root may read any directory: nobody saves here.
                    os.chown(directory, NOBODY, NOBODY)
                    run_args = {"preexec_fn": as_nobody}
                os.chmod(directory, 0o300)
                self.addCleanup(os.chmod, directory, 0o700)
                logs = os.path.join(parent, "logs")
                os.mkdir(logs)
                if os.geteuid() == 0:
                    os.chown(logs, NOBODY, NOBODY)
                log = os.path.join(logs, "trace")
                typed_in, written = session_of(command, directory)
                inject = ["-e", "inject=syncfs:error=EIO"] if fails else []
                proc = subprocess.run(
                    ["strace", "-qq", "-o", log,
                     "-e", "trace=rename,fsync,syncfs", *inject, "--",
                     *command_line()],
                    input=typed(typed_in + "quit\n"), stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE, cwd=directory, timeout=TIMEOUT,
                    env=test_saved.traced_environment(), **run_args)
                date = build_date(proc.stdout)
                self.assertIsNotNone(date, readable(proc.stdout))
                expected = gbk(banner(date) + written
                               + (test_saved.WRITE_FAILED_IN_PLACE if fails
                                  else success(directory, name))
                               + PROMPT + FAREWELL)
                self.assertEqual(readable(proc.stdout), readable(expected))
                self.assertEqual(proc.returncode, 0, proc.stderr)
                with open(log) as f:
                    calls = [line.split("(")[0] for line in f if "(" in line]
                self.assertEqual(calls[-2:], ["rename", "syncfs"], calls)
                os.chmod(directory, 0o700)
                self.assertEqual(os.listdir(directory), [name])


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


if __name__ == "__main__":
    unittest.main()
