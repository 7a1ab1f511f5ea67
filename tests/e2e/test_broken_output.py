"""Standard output that cannot be written: the run ends instead of going on.

A user who cannot see the program cannot answer it, so once output fails
the program stops reading: with standard output closed, on a full device or
on a pipe whose reader has gone, it ends at once with status 1 (or is ended
by SIGPIPE, the usual fate of a writer to a closed pipe), says why in one
line on standard error, and a long scripted session behind it is never read
to its end. Output opened without blocking is no failure: it is waited for.
"""

import errno
import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import harness
from harness import Record, banner, creat_input, gbk

# The scripted sessions are this long, far more than a run that stops at
# once can read (its own buffer and the pipe's hold well under a megabyte).
SESSION_BYTES = 50 << 20
MOST_READ = 8 << 20


def repeated(head, line):
    """`head`, then `line` over and over, SESSION_BYTES in all, in pieces."""
    piece = line * ((64 << 10) // len(line))
    yield head
    for _ in range(SESSION_BYTES // len(piece)):
        yield piece


SESSIONS = {
    # Much output for little input, at the command prompt.
    "help": lambda: repeated(b"", b"help\n"),
    # Little output for much input, inside the create dialogue.
    "creat": lambda: repeated(
        b"creat\n", b"7 Li 20 M 2000-01-01 Road 123 88.5\n"),
}


class Run:
    def __init__(self, status, read, stderr):
        self.status = status  # the exit status, or -N for death by signal N
        self.read = read      # bytes of the session written to the program
        self.stderr = stderr


def run_feeding(pieces, stdout, preexec_fn=None):
    """Runs the program with `stdout` as its standard output, writing the
    pieces to its standard input until it stops taking them. Gives None when
    the run does not end in time."""
    with tempfile.TemporaryFile() as stderr:
        proc = subprocess.Popen(harness.command(), stdin=subprocess.PIPE,
                                stdout=stdout, stderr=stderr, bufsize=0,
                                preexec_fn=preexec_fn)
        written = [0]

        def feed():
            try:
                for piece in pieces:
                    proc.stdin.write(piece)
                    written[0] += len(piece)
            except OSError:  # the program has gone: the pipe is broken
                pass
            finally:
                try:
                    proc.stdin.close()
                except OSError:
                    pass

        feeder = threading.Thread(target=feed, daemon=True)
        feeder.start()
        try:
            status = proc.wait(timeout=harness.TIMEOUT)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return None
        feeder.join(timeout=harness.TIMEOUT)
        stderr.seek(0)
        # The program took at most what the feeder could write.
        return Run(status, written[0], stderr.read())


ERROR_LINE = b"student_records: cannot write standard output: "


def close_standard_output():
    os.close(1)


def ignore_sigpipe():
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)


@unittest.skipIf(sys.platform == "win32", "POSIX file descriptors")
class BrokenOutputTest(unittest.TestCase):
    def check_ended(self, run, statuses, error=None):
        """The run ended with one of `statuses`, having read little; one
        that ended by itself wrote one line on standard error, with the
        words for `error` on POSIX."""
        self.assertIsNotNone(run, "the run went on after its output failed")
        self.assertIn(run.status, statuses, run.stderr)
        self.assertLess(run.read, MOST_READ,
                        "the program read on after its output failed")
        if run.status < 0:
            return
        lines = run.stderr.splitlines(keepends=True)
        self.assertEqual(len(lines), 1, run.stderr)
        self.assertTrue(lines[0].startswith(ERROR_LINE), run.stderr)
        if error is not None and not harness.WINDOWS:
            self.assertEqual(lines[0], ERROR_LINE + os.strerror(error).encode()
                             + b"\n")

    def test_closed_or_full_output_ends_the_run_with_status_1(self):
        outputs = {
            "closed": lambda: (subprocess.DEVNULL, close_standard_output,
                               errno.EBADF),
            "/dev/full": lambda: (open("/dev/full", "wb"), None,
                                  errno.ENOSPC),
        }
        inputs = dict(SESSIONS)
        # Even a run that ends by itself fails when its output was lost.
        inputs["quit"] = lambda: iter([b"quit\n"])
        for output_name, output in outputs.items():
            for input_name, pieces in inputs.items():
                with self.subTest(output=output_name, session=input_name):
                    stdout, preexec_fn, error = output()
                    try:
                        run = run_feeding(pieces(), stdout, preexec_fn)
                    finally:
                        if stdout is not subprocess.DEVNULL:
                            stdout.close()
                    self.check_ended(run, (1,), error)

    def test_pipe_closed_by_its_reader_ends_the_run(self):
        # head -c 100 takes the first 100 bytes and goes; the program then
        # dies by SIGPIPE, or, with the signal ignored, ends with status 1.
        first_bytes = gbk(banner("Jan  1 2000"))[:100]
        cases = {
            "SIGPIPE": (None, (1, -signal.SIGPIPE)),
            "SIGPIPE ignored": (ignore_sigpipe, (1,)),
        }
        for case, (preexec_fn, statuses) in cases.items():
            for session, pieces in SESSIONS.items():
                with self.subTest(case=case, session=session):
                    reader_end, writer_end = os.pipe()
                    head = subprocess.Popen(["head", "-c", "100"],
                                            stdin=reader_end,
                                            stdout=subprocess.PIPE)
                    os.close(reader_end)
                    try:
                        run = run_feeding(pieces(), writer_end, preexec_fn)
                    finally:
                        os.close(writer_end)
                        shown = head.communicate(timeout=harness.TIMEOUT)[0]
                    # The banner's first 100 bytes hold no build date.
                    self.assertEqual(shown, first_bytes)
                    self.check_ended(run, statuses, errno.EPIPE)

    def test_standard_error_that_fails_too_changes_nothing(self):
        # Standard output and standard error both full, or standard error a
        # pipe whose reader has gone: the run still ends with status 1.
        for case in ("both full", "error pipe closed"):
            with self.subTest(case=case):
                with open("/dev/full", "wb") as full:
                    if case == "both full":
                        stderr = full
                    else:
                        reader, writer = os.pipe()
                        os.close(reader)
                        stderr = writer
                    proc = subprocess.run(
                        harness.command(), input=b"help\nquit\n",
                        stdout=full, stderr=stderr, timeout=harness.TIMEOUT)
                    if case != "both full":
                        os.close(writer)
                self.assertEqual(proc.returncode, 1)


# A session whose output is far more than a pipe holds: 2,000 records made,
# shown, and saved.
MANY = [Record(n, "N%d" % n, 20, "M", "2000-01-01", "Road", "123", "88.5")
        for n in range(1, 2001)]
LARGE_SESSION = creat_input(MANY) + "show\nsaved\n1\nquit\n"


class NonBlockingOutputTest(harness.SessionTest):
    def test_output_that_would_block_is_waited_for(self):
        # Standard output is a pipe left without blocking, as a terminal
        # can be by another program, whose reader starts late: the session
        # runs to its end with every byte, as on a blocking pipe.
        directory = self.temp_dir()
        expected = harness.run(LARGE_SESSION, cwd=directory)
        self.assertEqual(expected.status, 0, expected.stderr)
        report = os.path.join(directory, "backup.txt")
        with open(report, "rb") as f:
            expected_report = f.read()
        os.remove(report)
        reader, writer = os.pipe()
        flags = fcntl.fcntl(writer, fcntl.F_GETFL)
        fcntl.fcntl(writer, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        with tempfile.TemporaryFile() as errors:
            proc = subprocess.Popen(harness.command(), stdin=subprocess.PIPE,
                                    stdout=writer, stderr=errors,
                                    cwd=directory)
            os.close(writer)
            received = []
            feeder = threading.Thread(
                target=proc.communicate,
                args=(harness.typed(LARGE_SESSION),))
            feeder.start()
            time.sleep(0.5)
            while chunk := os.read(reader, 1 << 16):
                received.append(chunk)
            os.close(reader)
            feeder.join(harness.TIMEOUT)
            errors.seek(0)
            self.assertEqual(errors.read(), b"")
        output = b"".join(received)
        self.assertEqual(proc.returncode, 0)
        self.assertEqual(len(output), len(expected.stdout))
        self.assertEqual(output, expected.stdout)
        with open(report, "rb") as f:
            self.assertEqual(f.read(), expected_report)


if __name__ == "__main__":
    unittest.main()
