"""Standard output that cannot be written: the run ends instead of going on.

A user who cannot see the program cannot answer it, so once output fails
the program stops reading: with standard output closed, on a full device or
on a pipe whose reader has gone, it ends at once with status 1 (or is ended
by SIGPIPE, the usual fate of a writer to a closed pipe), and a long
scripted session behind it is never read to its end.
"""

import os
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

import harness
from harness import banner, gbk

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


def close_standard_output():
    os.close(1)


def ignore_sigpipe():
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)


@unittest.skipIf(sys.platform == "win32", "POSIX file descriptors")
class BrokenOutputTest(unittest.TestCase):
    def check_ended(self, run, statuses):
        self.assertIsNotNone(run, "the run went on after its output failed")
        self.assertIn(run.status, statuses, run.stderr)
        self.assertLess(run.read, MOST_READ,
                        "the program read on after its output failed")

    def test_closed_or_full_output_ends_the_run_with_status_1(self):
        outputs = {
            "closed": lambda: (subprocess.DEVNULL, close_standard_output),
            "/dev/full": lambda: (open("/dev/full", "wb"), None),
        }
        inputs = dict(SESSIONS)
        # Even a run that ends by itself fails when its output was lost.
        inputs["quit"] = lambda: iter([b"quit\n"])
        for output_name, output in outputs.items():
            for input_name, pieces in inputs.items():
                with self.subTest(output=output_name, session=input_name):
                    stdout, preexec_fn = output()
                    try:
                        run = run_feeding(pieces(), stdout, preexec_fn)
                    finally:
                        if stdout is not subprocess.DEVNULL:
                            stdout.close()
                    self.check_ended(run, (1,))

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
                    self.check_ended(run, statuses)


if __name__ == "__main__":
    unittest.main()
