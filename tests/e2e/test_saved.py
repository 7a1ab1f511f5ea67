"""The saved command: backup.txt in the working directory, its exact bytes,
and the ways a save can fail without harming the report already there."""

import fcntl
import os
import resource
import select
import shutil
import signal
import stat
import subprocess
import sys
import termios
import threading
import time
import unittest

from harness import (DELETE_WHICH, EMPTY_LIST, FAREWELL, FIRST_PROMPT, NOBODY,
                     PROMPT, SAVE_QUESTION, TIMEOUT, WINDOWS, Record,
                     SessionTest, banner, build_date, command, creat_input,
                     creat_output, gbk, needs_privilege, read_until, readable,
                     table, typed, unsupported)

CANNOT_OPEN = "文件无法打开.\n"
WRITE_FAILED = "文件写入失败,原有备份未改动.\n"
WRITE_FAILED_IN_PLACE = "文件写入失败,备份文件可能已不完整.\n"
NAME = "backup.txt"

A = Record(1, "Li", 20, "M", "2000-01-01", "Road", "123", "88.5")
# A name of exactly eight bytes leaves no blank before the age.
B = Record(2, "欧阳小明", 19, "女", "2001-05-06", "人民路", "13800138000", "100")
# A number of more than eight digits pushes the rest of its row along.
C = Record(-123456789, "Zhao", -1, "M", "May1999", "Street", "-", "0.5")
# An earlier report that is no table: whatever was there must go whole.
FOREIGN = b"an older report\r\nwith two lines, longer than a new one\r\n" * 20

# A report of several pages, for writes that fail part way.
BIG = [Record(n, "N" * 51, 20, "S" * 9, "b" * 49, "a" * 49, "p" * 49, "75")
       for n in range(1, 41)]
FILE_SIZE_LIMIT = 4096

POSIX_ONLY = unittest.skipIf(WINDOWS, "a POSIX file system matter")


def report_file(records):
    """The bytes backup.txt must hold for `records`."""
    if not records:
        return b""
    return gbk(table(*(r.row() for r in records), file_form=True))


def report_path(directory):
    """The path the success line names for a working directory; under wine
    the file system's root is the drive Z:."""
    return ("Z:" if WINDOWS else "") + os.path.realpath(directory) + "/" + NAME


def saved_line(directory):
    return "备份成功.备份文件位于" + report_path(directory) + "\n"


def save_session(records, answer="1"):
    """Input and expected output up to the answer to the save question: the
    list made by creat (none when empty), then saved and the answer."""
    if not records:
        return "saved\n" + answer + "\n", SAVE_QUESTION
    return (creat_input(records) + "saved\n" + answer + "\n",
            creat_output(records) + PROMPT + SAVE_QUESTION)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)


class SavedTest(SessionTest):
    def saved(self, directory, records, outcome, answer="1", **run_args):
        """Saves `records` in `directory` and checks the whole output, with
        `outcome` the text between the save question and the prompt."""
        typed_in, written = save_session(records, answer)
        self.session(typed_in + "quit\n",
                     written + outcome + PROMPT + FAREWELL,
                     cwd=directory, **run_args)

    def assert_only(self, directory, contents):
        """`directory` holds exactly the files `contents` maps to their bytes:
        no temporary file is left behind."""
        self.assertEqual(sorted(os.listdir(directory)), sorted(contents))
        for name, data in contents.items():
            self.assertEqual(read_file(os.path.join(directory, name)), data,
                             name)

    def fifo_report(self, pipe_size=None):
        """A new directory whose report is a FIFO, opened for reading and
        not yet read, holding `pipe_size` bytes when given: gives the
        directory, the FIFO's path and the reader's descriptor."""
        directory = self.temp_dir()
        path = os.path.join(directory, NAME)
        os.mkfifo(path)
        reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        if pipe_size is not None:
            fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, pipe_size)
        return directory, path, reader

    def run_unprivileged(self, check, *args, **run_args):
        try:
            check(*args, **run_args)
        except PermissionError as error:
            self.skip_unprivileged("the program cannot be run as nobody: %s"
                                   % error)


class SaveTest(SavedTest):
    def test_file_holds_the_table_in_file_form(self):
        # Header, rule and rows end in CR LF; the closing rule ends the file.
        for records in ([A], [A, B, C]):
            with self.subTest(records=records):
                directory = self.temp_dir()
                self.saved(directory, records, saved_line(directory))
                self.assert_only(directory, {NAME: report_file(records)})
                lines = read_file(os.path.join(directory, NAME)).split(b"\r\n")
                self.assertEqual(len(lines), len(records) + 3)
                self.assertEqual(lines[-1], b"-" * 80)

    def test_answers_other_than_1_touch_nothing(self):
        # 0 offers a location typed by hand but has no action, like 2.
        for answer, before in (("0", None), ("2", None), ("0", FOREIGN),
                               ("-1", FOREIGN)):
            with self.subTest(answer=answer, file_before=before is not None):
                directory = self.temp_dir()
                contents = {}
                if before is not None:
                    write_file(os.path.join(directory, NAME), before)
                    contents[NAME] = before
                self.saved(directory, [A], "", answer=answer)
                self.assert_only(directory, contents)

    def test_empty_list_leaves_an_empty_file(self):
        for before in (None, FOREIGN):
            with self.subTest(file_before=before is not None):
                directory = self.temp_dir()
                if before is not None:
                    write_file(os.path.join(directory, NAME), before)
                self.saved(directory, [], EMPTY_LIST)
                self.assert_only(directory, {NAME: b""})

    def test_a_new_save_replaces_the_whole_earlier_report(self):
        # The second content is shorter, so a file that was not replaced
        # whole would keep a tail of the first.
        for deleted, left in ((2, [A, C]), (1, [])):
            with self.subTest(deleted=deleted):
                directory = self.temp_dir()
                first = [A, B, C] if left else [A]
                typed_in, written = save_session(first)
                self.session(
                    typed_in + "del\n%d\nsaved\n1\nquit\n" % deleted,
                    written + saved_line(directory) + PROMPT
                    + DELETE_WHICH + PROMPT + SAVE_QUESTION
                    + (saved_line(directory) if left else EMPTY_LIST)
                    + PROMPT + FAREWELL,
                    cwd=directory)
                self.assert_only(directory, {NAME: report_file(left)})

    @POSIX_ONLY
    def test_new_file_gets_the_umask_mode_and_an_old_one_keeps_its_own(self):
        # The old file's owner and group stay too; as root the old file can
        # belong to someone else.
        owner = (NOBODY, NOBODY) if os.geteuid() == 0 else None
        for mask, mode_before, owner_before in (
                (0o022, None, None), (0o077, None, None),
                (0o077, 0o644, None), (0o002, 0o600, None),
                (0o022, 0o640, owner), (0o000, 0o4755, owner),
                (0o022, 0o2770, owner), (0o022, 0o6755, None)):
            with self.subTest(umask=oct(mask), mode_before=mode_before,
                              owner_before=owner_before):
                directory = self.temp_dir()
                path = os.path.join(directory, NAME)
                if mode_before is not None:
                    write_file(path, FOREIGN)
                    if owner_before is not None:
                        os.chown(path, *owner_before)
                    os.chmod(path, mode_before)
                before = os.stat(path) if mode_before is not None else None
                self.saved(directory, [A], saved_line(directory),
                           preexec_fn=lambda mask=mask: os.umask(mask))
                self.assert_only(directory, {NAME: report_file([A])})
                after = os.stat(path)
                if before is None:
                    self.assertEqual(stat.S_IMODE(after.st_mode),
                                     0o666 & ~mask)
                    self.assertEqual((after.st_uid, after.st_gid),
                                     (os.geteuid(), os.getegid()))
                else:
                    self.assertEqual(stat.S_IMODE(after.st_mode), mode_before)
                    self.assertEqual((after.st_uid, after.st_gid),
                                     (before.st_uid, before.st_gid))


class KeepTheFileTest(SavedTest):
    """What backup.txt is stays what it was: the save writes the file a
    name leads to, as opening that name for writing would."""

    @POSIX_ONLY
    def test_symbolic_link_leads_to_the_file_written(self):
        # (link in the working directory, target from the link's directory,
        # target exists before)
        for case, link, exists in (
                ("to a file elsewhere", "../elsewhere/report", True),
                ("dangling", "../elsewhere/new", False),
                ("by an absolute path", None, True),
                ("through a second link", "second", True)):
            with self.subTest(case=case):
                parent = self.temp_dir()
                directory = os.path.join(parent, "work")
                elsewhere = os.path.join(parent, "elsewhere")
                os.mkdir(directory)
                os.mkdir(elsewhere)
                target = os.path.join(elsewhere, "report")
                if link is None:
                    link = target
                elif link == "second":
                    os.symlink("../elsewhere/report",
                               os.path.join(directory, "second"))
                else:
                    target = os.path.join(directory, link)
                os.symlink(link, os.path.join(directory, NAME))
                if exists:
                    write_file(target, FOREIGN)
                    os.chmod(target, 0o600)
                self.saved(directory, [A], saved_line(directory))
                self.assertTrue(os.path.islink(os.path.join(directory, NAME)),
                                "backup.txt is no longer a link")
                self.assertEqual(os.readlink(os.path.join(directory, NAME)),
                                 link)
                self.assertEqual(read_file(target), report_file([A]))
                if exists:
                    self.assertEqual(stat.S_IMODE(os.stat(target).st_mode),
                                     0o600)
                self.assertEqual(os.listdir(elsewhere),
                                 [os.path.basename(target)])

    def test_hard_link_and_device_are_written_in_place(self):
        # Another name for the same file gets the new content as well; a
        # link to a device leaves the device alone.
        for case in ("hard link",) + (() if WINDOWS else ("device",)):
            with self.subTest(case=case):
                directory = self.temp_dir()
                path = os.path.join(directory, NAME)
                if case == "hard link":
                    other = os.path.join(directory, "other.txt")
                    write_file(other, FOREIGN)
                    os.link(other, path)
                    contents = {NAME: report_file([A]),
                                "other.txt": report_file([A])}
                else:
                    os.symlink(os.devnull, path)
                    contents = {NAME: b""}
                self.saved(directory, [A], saved_line(directory))
                self.assert_only(directory, contents)
                if case == "hard link":
                    self.assertTrue(os.path.samefile(path, other))
                else:
                    self.assertEqual(os.readlink(path), os.devnull)
                    self.assertTrue(stat.S_ISCHR(os.stat(os.devnull).st_mode))

    @POSIX_ONLY
    def test_fifo_with_a_reader_is_written_into(self):
        # The report is far smaller than the FIFO holds, so it is all there
        # to read once the program has ended.
        directory, path, reader = self.fifo_report()
        self.addCleanup(os.close, reader)
        self.saved(directory, [A, B], saved_line(directory))
        received = b""
        while chunk := os.read(reader, 65536):
            received += chunk
        self.assertEqual(received, report_file([A, B]))
        self.assertTrue(stat.S_ISFIFO(os.lstat(path).st_mode))
        self.assertEqual(os.listdir(directory), [NAME])


# How long the flush of a report to disk is held, in microseconds: long
# enough to send a signal into it.
FLUSH_DELAY = 2000000


def traced_environment():
    """The environment for the program under strace: LeakSanitizer, in the
    sanitizer build, cannot run under ptrace, and its leak check is off."""
    options = os.environ.get("ASAN_OPTIONS", "")
    return dict(os.environ, ASAN_OPTIONS=(options + ":" if options else "")
                + "detect_leaks=0")


def strace_can_delay():
    """strace is there and may trace a program here (not, say, in a
    container without the right to ptrace)."""
    if shutil.which("strace") is None:
        return False
    return subprocess.run(
        ["strace", "-qq", "-o", os.devnull, "-e", "inject=fsync:delay_enter=1",
         "true"], stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL).returncode == 0


# The signals whose default action ends the program and that a save holds
# back until its rename; the faults of a bad instruction are not among them.
HELD_SIGNALS = (signal.SIGINT, signal.SIGHUP, signal.SIGTERM, signal.SIGQUIT,
                signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
                signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU,
                signal.SIGPIPE, signal.SIGSYS, signal.SIGRTMIN + 3)


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return "SIGRTMIN+%d" % (number - signal.SIGRTMIN)


class HeldSave:
    """A save run under strace with each fsync held for FLUSH_DELAY, so that
    something can be done to it while its new content waits to be flushed.
    `extra` are more strace arguments; the program's process is `program`
    once started."""

    def __init__(self, test, directory, records, extra=()):
        typed_in, _ = save_session(records)

        def no_core_file():
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        self.directory = directory
        self.tracer = subprocess.Popen(
            ["strace", "-qq", "-o", os.devnull, "-e", "trace=fsync",
             "-e", "inject=fsync:delay_enter=%d:when=1" % FLUSH_DELAY,
             *extra,
             "--", *command()],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, cwd=directory, preexec_fn=no_core_file,
            env=traced_environment())
        test.addCleanup(lambda: self.tracer.poll() is None
                        and self.tracer.kill())
        self.tracer.stdin.write(typed(typed_in + "quit\n"))
        self.tracer.stdin.close()
        self.program = wait_for(
            lambda: child_running(self.tracer.pid, command()[-1]))

    def wait_until_written(self, size):
        """Returns once the new content, `size` bytes, is all written."""
        wait_for(lambda: new_content_of_size(self.program, self.directory,
                                             size))

    def finish(self):
        """Waits for the end; gives the exit status (-N for signal N) and
        the output."""
        output = self.tracer.stdout.read()
        self.tracer.wait(timeout=TIMEOUT)
        return self.tracer.returncode, output


def check_strace():
    """Skips the test where strace is missing or may not trace here."""
    if not strace_can_delay():
        unsupported("strace is missing or may not trace here")


@unittest.skipIf(WINDOWS, "POSIX signals: wine gives no way to send a "
                 "console control event into a save")
class SignalDuringSaveTest(SavedTest):
    def test_every_held_signal_waits_for_the_rename(self):
        # All the held signals are sent into one save, while it is inside
        # fsync, held there by strace. Any of them that was not held would
        # end the program there, before the rename, and leave the earlier
        # report; held, they end it only once the new report is in place,
        # whole, and nothing else is.
        check_strace()
        new = report_file([A, B])
        directory = self.temp_dir()
        path = os.path.join(directory, NAME)
        write_file(path, FOREIGN)
        save = HeldSave(self, directory, [A, B])
        save.wait_until_written(len(new))
        for number in HELD_SIGNALS:
            os.kill(save.program, number)
        status, _ = save.finish()
        self.assertIn(-status, HELD_SIGNALS, "exit status %d" % status)
        self.assertEqual(os.listdir(directory), [NAME])
        self.assertEqual(read_file(path), new)

    def test_a_held_signal_takes_effect_after_the_rename(self):
        # One signal alone, into the save of a first report: the program
        # dies of that signal, and the report it wrote is there.
        check_strace()
        new = report_file([A, B])
        directory = self.temp_dir()
        path = os.path.join(directory, NAME)
        save = HeldSave(self, directory, [A, B])
        save.wait_until_written(len(new))
        os.kill(save.program, signal.SIGTERM)
        status, _ = save.finish()
        self.assertEqual(status, -signal.SIGTERM)
        self.assertEqual(os.listdir(directory), [NAME])
        self.assertEqual(read_file(path), new)

    def test_sigkill_while_the_report_is_written_leaves_nothing(self):
        # SIGKILL cannot wait; the new content has no name yet, so the old
        # report is all there is, or none.
        check_strace()
        new = report_file([A, B])
        for before in (FOREIGN, None):
            with self.subTest(file_before=before is not None):
                directory = self.temp_dir()
                if not unnamed_files_allowed(directory):
                    unsupported("no unnamed files (O_TMPFILE) in "
                                + directory)
                path = os.path.join(directory, NAME)
                if before is not None:
                    write_file(path, before)
                save = HeldSave(self, directory, [A, B])
                save.wait_until_written(len(new))
                os.kill(save.program, signal.SIGKILL)
                status, _ = save.finish()
                self.assertEqual(status, -signal.SIGKILL)
                self.assertEqual(os.listdir(directory),
                                 [NAME] if before is not None else [])
                if before is not None:
                    self.assertEqual(read_file(path), before)


@unittest.skipIf(WINDOWS, "strace traces a Linux program")
class ChangeDuringSaveTest(SavedTest):
    def test_a_change_made_during_the_save_is_kept(self):
        # While the new report waits to be flushed, another program changes
        # the old file: the save then writes into it, and the change stays.
        check_strace()
        new = report_file([A, B])
        changes = {
            "chmod 600": lambda path: os.chmod(path, 0o600),
            "a new attribute": lambda path: set_attribute(path),
            "a second link": lambda path: os.link(
                path, os.path.join(os.path.dirname(path), "other.txt")),
        }
        for case, change in changes.items():
            with self.subTest(change=case):
                directory = self.temp_dir()
                path = os.path.join(directory, NAME)
                write_file(path, FOREIGN)
                os.chmod(path, 0o644)
                save = HeldSave(self, directory, [A, B])
                save.wait_until_written(len(new))
                change(path)
                expected = os.stat(path)
                attributes = os.listxattr(path)
                status, output = save.finish()
                self.assertEqual(status, 0)
                self.assertTrue(output.endswith(gbk(
                    saved_line(directory) + PROMPT + FAREWELL)),
                    readable(output[-300:]))
                after = os.stat(path)
                self.assertEqual(read_file(path), new)
                self.assertEqual((after.st_ino, after.st_mode, after.st_nlink),
                                 (expected.st_ino, expected.st_mode,
                                  expected.st_nlink))
                self.assertEqual(os.listxattr(path), attributes)

    def test_the_directory_is_flushed_after_the_rename(self):
        # The second fsync is the directory's: it follows the rename, and
        # when it fails the save does not claim success.
        check_strace()
        for exists in (True, False):
            with self.subTest(file_before=exists):
                directory = self.temp_dir()
                path = os.path.join(directory, NAME)
                if exists:
                    write_file(path, FOREIGN)
                log = os.path.join(self.temp_dir(), "trace")
                typed_in, written = save_session([A])
                proc = subprocess.run(
                    ["strace", "-qq", "-o", log,
                     "-e", "trace=fsync,rename,renameat,renameat2",
                     "-e", "inject=fsync:error=EIO:when=2", "--", *command()],
                    input=typed(typed_in + "quit\n"), stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE, cwd=directory, timeout=TIMEOUT,
                    env=traced_environment())
                date = build_date(proc.stdout)
                self.assertIsNotNone(date, readable(proc.stdout))
                expected = gbk(banner(date) + written + WRITE_FAILED_IN_PLACE
                               + PROMPT + FAREWELL)
                self.assertEqual(readable(proc.stdout), readable(expected))
                self.assertEqual(proc.returncode, 0, proc.stderr)
                # The new report is in place, but may not survive a crash.
                self.assert_only(directory, {NAME: report_file([A])})
                with open(log) as f:
                    calls = [line.split("(")[0] for line in f
                             if "(" in line]
                self.assertEqual(calls[-3:], ["fsync", "rename", "fsync"],
                                 calls)


    def test_a_file_system_without_unnamed_files_gets_a_named_one(self):
        # The unnamed file is refused, as by a file system without
        # O_TMPFILE: a named one takes its place, and is gone afterwards.
        check_strace()
        for mode_before in (0o640, None):
            with self.subTest(mode_before=mode_before):
                directory = self.temp_dir()
                path = os.path.join(directory, NAME)
                if mode_before is not None:
                    write_file(path, FOREIGN)
                    os.chmod(path, mode_before)
                log = os.path.join(self.temp_dir(), "trace")
                typed_in, written = save_session([A])
                proc = subprocess.run(
                    ["strace", "-qq", "-o", log, "-P", directory + "/",
                     "-e", "trace=openat",
                     "-e", "inject=openat:error=EOPNOTSUPP:when=1", "--",
                     *command()],
                    input=typed(typed_in + "quit\n"), stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE, cwd=directory, timeout=TIMEOUT,
                    env=traced_environment(),
                    preexec_fn=lambda: os.umask(0o022))
                date = build_date(proc.stdout)
                self.assertIsNotNone(date, readable(proc.stdout))
                self.assertEqual(proc.stdout, gbk(
                    banner(date) + written + saved_line(directory) + PROMPT
                    + FAREWELL))
                self.assert_only(directory, {NAME: report_file([A])})
                self.assertEqual(stat.S_IMODE(os.stat(path).st_mode),
                                 mode_before or 0o644)
                with open(log) as f:
                    self.assertIn("O_TMPFILE", f.readline())


# How long the second write into a file written in place is held, in
# microseconds: long enough to send a signal into it.
WRITE_DELAY = 300000


@unittest.skipIf(WINDOWS, "POSIX signals, and strace traces a Linux program")
class SignalDuringWriteInPlaceTest(SavedTest):
    def test_a_signal_waits_until_the_file_is_written_whole(self):
        # A second link keeps the file from being replaced: it is emptied
        # and written in place. strace holds the second write into it, and
        # a SIGINT sent then takes effect only once all is written.
        check_strace()
        records = [BIG[0].but(number=n) for n in range(1, 1201)]
        report = report_file(records)
        self.assertGreater(len(report), 3 * 65536)
        directory = self.temp_dir()
        path = os.path.realpath(os.path.join(directory, NAME))
        other = os.path.join(directory, "other.txt")
        write_file(other, FOREIGN)
        os.link(other, path)
        typed_in, _ = save_session(records)
        tracer = subprocess.Popen(
            ["strace", "-qq", "-o", os.devnull, "-P", path, "-e", "trace=write",
             "-e", "inject=write:delay_enter=%d:when=2" % WRITE_DELAY, "--",
             *command()],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, cwd=directory,
            env=traced_environment())
        self.addCleanup(lambda: tracer.poll() is None and tracer.kill())
        tracer.stdin.write(typed(typed_in + "quit\n"))
        tracer.stdin.close()
        program = wait_for(lambda: child_running(tracer.pid, command()[-1]))
        # The first write, of 64 KiB or more, is in; the second waits.
        wait_for(lambda: 65536 <= os.stat(path).st_size < len(report))
        os.kill(program, signal.SIGINT)
        tracer.wait(timeout=TIMEOUT)
        self.assertEqual(tracer.returncode, -signal.SIGINT)
        self.assert_only(directory, {NAME: report, "other.txt": report})

    def test_a_fifo_whose_reader_stops_reading_keeps_no_signal_waiting(self):
        # A FIFO keeps no content that a signal could cut short: a save into
        # one whose reader has stopped reading ends at Ctrl+C.
        directory, _, reader = self.fifo_report(pipe_size=4096)
        self.addCleanup(os.close, reader)
        records = BIG[:100]
        self.assertGreater(len(report_file(records)), 2 * 4096)
        typed_in, _ = save_session(records)
        program = subprocess.Popen(
            command(), stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, cwd=directory)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        program.stdin.write(typed(typed_in + "quit\n"))
        program.stdin.close()
        # The FIFO is full: the program waits for its reader.
        wait_for(lambda: select.select([reader], [], [], 0)[0] and
                 fcntl.ioctl(reader, termios.FIONREAD, b"\0" * 4) ==
                 (4096).to_bytes(4, sys.byteorder))
        os.kill(program.pid, signal.SIGINT)
        program.wait(timeout=TIMEOUT)
        self.assertEqual(program.returncode, -signal.SIGINT)


def set_attribute(path):
    try:
        os.setxattr(path, "user.changed", b"yes")
    except OSError as error:
        unsupported("user attributes: %s" % error)


def unnamed_files_allowed(directory):
    """Whether the file system of `directory` makes unnamed files."""
    try:
        os.close(os.open(directory, os.O_TMPFILE | os.O_WRONLY, 0o600))
        return True
    except OSError:
        return False


def wait_for(find):
    """Calls `find` until it gives something, which it gives."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.005)
    raise AssertionError("waited in vain")


def child_running(pid, program):
    """The child of process `pid` that runs `program`, if there is one yet
    (strace starts children of its own first, to try what it can do)."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = [int(child) for child in f.read().split()]
    except OSError:
        return None
    for child in children:
        try:
            if os.path.samefile("/proc/%d/exe" % child, program):
                return child
        except OSError:
            pass
    return None


def new_content_of_size(pid, directory, size):
    """A file that process `pid` holds open in `directory`, other than
    backup.txt, and that holds `size` bytes: named or not, the new content
    of a save. None when there is none yet."""
    inside = os.path.realpath(directory) + "/"
    fds = "/proc/%d/fd" % pid
    try:
        names = os.listdir(fds)
    except OSError:
        return None
    for fd in names:
        try:
            target = os.readlink(os.path.join(fds, fd))
            if (target.startswith(inside) and "/" not in target[len(inside):]
                    and target != inside + NAME
                    and os.stat(os.path.join(fds, fd)).st_size == size):
                return target
        except OSError:
            pass
    return None


class PathTest(SavedTest):
    def long_directory(self, path_length):
        """A working directory whose report path is `path_length` bytes."""
        directory = os.path.realpath(self.temp_dir())
        missing = path_length - len(report_path(directory))
        while missing > 0:
            # Each level adds a separator and a name of 1 to 100 bytes.
            size = min(100, missing - 1)
            if missing - (size + 1) == 1:
                size -= 1
            directory = os.path.join(directory, "d" * size)
            missing -= size + 1
        os.makedirs(directory)
        self.assertEqual(len(report_path(directory)), path_length)
        return directory

    def test_path_of_up_to_259_bytes(self):
        for length in (258, 259):
            with self.subTest(length=length):
                directory = self.long_directory(length)
                self.saved(directory, [A], saved_line(directory))
                self.assert_only(directory, {NAME: report_file([A])})

    def test_longer_path_is_not_used(self):
        cases = [(260, [A]), (260, [])]
        if not WINDOWS:
            # Wine starts a program whose directory is longer than Windows
            # allows in another directory instead.
            cases.append((300, [A]))
        for length, records in cases:
            with self.subTest(length=length, records=len(records)):
                directory = self.long_directory(length)
                self.saved(directory, records, CANNOT_OPEN)
                self.assert_only(directory, {})

    @needs_privilege
    def test_root_directory(self):
        # '/' and the separator give '//backup.txt'; under wine 'Z://...'.
        root_file = "/" + NAME
        if os.path.lexists(root_file) or not os.access("/", os.W_OK):
            self.skip_unprivileged("cannot safely write " + root_file)
        before = set(os.listdir("/"))
        self.addCleanup(lambda: os.path.lexists(root_file)
                        and os.remove(root_file))
        self.saved("/", [A], "备份成功.备份文件位于%s//%s\n"
                   % ("Z:" if WINDOWS else "", NAME))
        self.assertEqual(read_file(root_file), report_file([A]))
        self.assertEqual(set(os.listdir("/")) - before, {NAME})

    @POSIX_ONLY
    def test_backslash_is_part_of_a_directory_name(self):
        # Each directory has a decoy where a path with the backslashes turned
        # into '/' would point; nothing may land there.
        for name, decoy in (("a\\b", "a/b"), ("back\\", "back"),
                            ("\\", "")):
            with self.subTest(name=name):
                parent = self.temp_dir()
                directory = os.path.join(parent, name)
                os.mkdir(directory)
                if decoy:
                    os.makedirs(os.path.join(parent, decoy))
                self.saved(directory, [A], "备份成功.备份文件位于%s/%s/%s\n"
                           % (os.path.realpath(parent), name, NAME))
                self.assert_only(directory, {NAME: report_file([A])})
                if decoy:
                    self.assert_only(os.path.join(parent, decoy), {})
                else:
                    self.assertEqual(os.listdir(parent), [name])


class FailureTest(SavedTest):
    def test_backup_txt_that_is_no_regular_file(self):
        # A FIFO that nobody reads must not make the save wait for ever.
        cases = [("directory", os.mkdir, [A]), ("directory", os.mkdir, [])]
        if not WINDOWS:
            cases.append(("fifo", os.mkfifo, [A]))
        for kind, make, records in cases:
            with self.subTest(kind=kind, records=len(records)):
                directory = self.temp_dir()
                path = os.path.join(directory, NAME)
                make(path)
                self.saved(directory, records, CANNOT_OPEN)
                self.assertEqual(os.listdir(directory), [NAME])
                if kind == "directory":
                    self.assert_only(path, {})
                else:
                    self.assertTrue(stat.S_ISFIFO(os.stat(path).st_mode))

    @POSIX_ONLY
    def test_places_without_the_right_to_write(self):
        # A file that cannot be written is left alone; a writable one in a
        # directory that takes no new file is written in place.
        for case, file_mode, directory_mode, saves in (
                ("read-only file", 0o444, 0o755, False),
                ("read-only directory", None, 0o555, False),
                ("writable file in a read-only directory", 0o640, 0o555,
                 True)):
            with self.subTest(case=case):
                directory = self.temp_dir()
                path = os.path.join(directory, NAME)
                contents = {}
                if file_mode is not None:
                    write_file(path, FOREIGN)
                    contents[NAME] = report_file([A]) if saves else FOREIGN
                run_args = self.unprivileged(
                    directory, *([path] if file_mode is not None else []))
                if file_mode is not None:
                    os.chmod(path, file_mode)
                os.chmod(directory, directory_mode)
                self.addCleanup(os.chmod, directory, 0o755)
                self.run_unprivileged(
                    self.saved, directory, [A],
                    saved_line(directory) if saves else CANNOT_OPEN,
                    **run_args)
                self.assert_only(directory, contents)
                if file_mode is not None:
                    self.assertEqual(stat.S_IMODE(os.stat(path).st_mode),
                                     file_mode)

    @POSIX_ONLY
    @needs_privilege
    def test_file_of_another_user_in_a_sticky_directory(self):
        # As in /tmp: root's file, writable by all, in a directory where
        # only a file's owner may rename it. nobody writes it in place, and
        # it stays root's.
        if os.geteuid() != 0:
            self.skip_unprivileged("root, to run the program as nobody")
        parent = self.temp_dir()
        os.chmod(parent, 0o755)
        directory = os.path.join(parent, "tmp")
        os.mkdir(directory)
        os.chmod(directory, 0o1777)
        path = os.path.join(directory, NAME)
        write_file(path, FOREIGN)
        os.chmod(path, 0o666)
        self.run_unprivileged(self.saved, directory, [A],
                              saved_line(directory), **self.unprivileged())
        self.assert_only(directory, {NAME: report_file([A])})
        after = os.stat(path)
        self.assertEqual((after.st_uid, stat.S_IMODE(after.st_mode)),
                         (0, 0o666))

    @POSIX_ONLY
    @needs_privilege
    def test_file_that_cannot_be_renamed_over(self):
        # A file mounted over backup.txt (as a container mounts one) refuses
        # the rename with EBUSY once the new content is complete; the
        # content then goes into the file itself.
        directory = self.temp_dir()
        path = os.path.join(directory, NAME)
        source = os.path.join(self.temp_dir(), "mounted")
        write_file(source, FOREIGN)
        write_file(path, b"")
        if not mount(["--bind", source, path]):
            self.skip_unprivileged("cannot bind-mount a file here")
        self.addCleanup(unmount, path)
        self.saved(directory, [A, B], saved_line(directory))
        self.assert_only(directory, {NAME: report_file([A, B])})
        self.assertEqual(read_file(source), report_file([A, B]))

    @POSIX_ONLY
    @needs_privilege
    def test_file_system_without_a_free_inode(self):
        # No temporary file can be made: a backup.txt that is there is
        # written in place; none cannot be created.
        for exists in (True, False):
            with self.subTest(file_before=exists):
                directory = self.temp_dir()
                if not mount(["-t", "tmpfs", "-o", "size=1m,nr_inodes=8",
                              "tmpfs", directory]):
                    self.skip_unprivileged("cannot mount a small tmpfs here")
                self.addCleanup(unmount, directory)
                contents = fill_inodes(directory)
                if exists:
                    # Its inode is made free by the removal of a filler.
                    os.remove(os.path.join(directory, "filler0"))
                    del contents["filler0"]
                    write_file(os.path.join(directory, NAME), FOREIGN)
                    contents[NAME] = report_file([A])
                with self.assertRaises(OSError):
                    write_file(os.path.join(directory, "probe"), b"")
                self.saved(directory, [A],
                           saved_line(directory) if exists else CANNOT_OPEN)
                self.assert_only(directory, contents)

    @POSIX_ONLY
    def test_write_failing_part_way_keeps_the_earlier_report(self):
        # A file-size limit stops the write after its first bytes. The
        # program must not die of SIGXFSZ either, whether or not its caller
        # ignores it. (Under wine the limit would bind wine's server too.)
        limit = FILE_SIZE_LIMIT
        big = BIG
        self.assertGreater(len(report_file(big)), 2 * limit)

        for before in (FOREIGN, None):
            for disposition in (signal.SIG_IGN, signal.SIG_DFL):
                with self.subTest(file_before=before is not None,
                                  sigxfsz=disposition.name):
                    directory = self.temp_dir()
                    contents = {}
                    if before is not None:
                        write_file(os.path.join(directory, NAME), before)
                        contents[NAME] = before

                    def limit_file_size(disposition=disposition):
                        resource.setrlimit(resource.RLIMIT_FSIZE,
                                           (limit, limit))
                        signal.signal(signal.SIGXFSZ, disposition)

                    self.saved(directory, big, WRITE_FAILED,
                               preexec_fn=limit_file_size,
                               restore_signals=False)
                    self.assert_only(directory, contents)

    @POSIX_ONLY
    def test_write_failing_in_place_does_not_claim_the_report_is_intact(self):
        # A second name keeps the file from being replaced; a file-size
        # limit then stops the writing into it after its first bytes.
        report = report_file(BIG)
        directory = self.temp_dir()
        other = os.path.join(directory, "other.txt")
        write_file(other, FOREIGN)
        os.link(other, os.path.join(directory, NAME))

        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE,
                               (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)

        self.saved(directory, BIG, WRITE_FAILED_IN_PLACE,
                   preexec_fn=limit_file_size, restore_signals=False)
        self.assert_only(directory, {NAME: report[:FILE_SIZE_LIMIT],
                                     "other.txt": report[:FILE_SIZE_LIMIT]})

    @POSIX_ONLY
    def test_fifo_whose_reader_goes_away(self):
        # The reader takes the first bytes and goes: the program is not
        # ended by SIGPIPE, and says the report may be incomplete.
        # A small FIFO, so that the report cannot fit in it whole.
        directory, path, reader = self.fifo_report(pipe_size=4096)
        self.assertGreater(len(report_file(BIG)), 2 * 4096)
        first = []
        taker = threading.Thread(target=take_first_bytes,
                                 args=(reader, first))
        taker.start()
        try:
            self.saved(directory, BIG, WRITE_FAILED_IN_PLACE)
        finally:
            taker.join(TIMEOUT)
        self.assertTrue(report_file(BIG).startswith(first[0]))
        self.assertTrue(stat.S_ISFIFO(os.lstat(path).st_mode))

    def test_working_directory_removed_while_running(self):
        parent = self.temp_dir()
        directory = os.path.join(parent, "gone")
        os.mkdir(directory)
        proc = subprocess.Popen(command(), stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                cwd=directory)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        # The banner ends in the first prompt, written before the first
        # read: from then on the program waits, and the directory can go.
        output = read_until(proc, gbk(FIRST_PROMPT))
        os.rmdir(directory)
        typed_in, written = save_session([A])
        rest, errors = proc.communicate(typed(typed_in + "quit\n"),
                                        timeout=TIMEOUT)
        output += rest
        date = build_date(output)
        self.assertIsNotNone(date, readable(output))
        expected = gbk(banner(date) + written + CANNOT_OPEN + PROMPT
                       + FAREWELL)
        self.assertEqual(readable(output), readable(expected))
        self.assertEqual(output, expected)
        self.assertEqual(proc.returncode, 0, errors)
        self.assertEqual(os.listdir(parent), [])


def take_first_bytes(fd, first):
    """Reads the first bytes a writer puts into the FIFO `fd`, then closes
    it."""
    deadline = time.monotonic() + TIMEOUT
    try:
        while time.monotonic() < deadline:
            select.select([fd], [], [], 0.1)
            try:
                chunk = os.read(fd, 100)
            except BlockingIOError:
                continue
            if chunk:
                first.append(chunk)
                return
            time.sleep(0.01)  # no writer yet
    finally:
        os.close(fd)


def mount(args):
    """Runs mount(8) with `args`; False where mounting is not allowed."""
    try:
        return subprocess.run(["mount", *args], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0
    except OSError:
        return False


def unmount(path):
    subprocess.run(["umount", path], check=True)


def fill_inodes(directory):
    """Makes empty files in `directory` until its file system has no free
    inode. Gives what it made, name to content."""
    made = {}
    while True:
        name = "filler%d" % len(made)
        try:
            write_file(os.path.join(directory, name), b"")
        except OSError:
            return made
        made[name] = b""


if __name__ == "__main__":
    unittest.main()
