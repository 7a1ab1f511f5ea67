"""Standard input that fails to give bytes, as opposed to input that ends.

Input opened without blocking, which has nothing yet, is waited for: the
run goes on when the user types. Any other failed read ends the run at
once with status 1, wherever it happens, and one line on standard error
names the error; standard output holds what the end of the input at the
same place would have left there.
"""

import errno
import fcntl
import os
import socket
import subprocess
import time
import unittest

import harness
from harness import (ASK_NUMBER, CREATE_TITLE, FAREWELL, FIRST_PROMPT,
                     FORM_PROMPTS, PROMPT, SessionTest, banner, build_date,
                     gbk, help_screen, read_until, readable)

ERROR_LINE = b"student_records: cannot read standard input: "


def directory_input(directory):
    """A directory opened as standard input: reading it gives EISDIR."""
    return os.open(directory, os.O_RDONLY), None


def closed_input(_directory):
    """No standard input at all: reading it gives EBADF."""
    return subprocess.DEVNULL, lambda: os.close(0)


def reset_input(typed):
    """A socket that gives `typed`, then ECONNRESET: its peer is closed
    while bytes sent to that peer are still unread."""

    def make(_directory):
        ours, theirs = socket.socketpair()
        ours.sendall(typed)
        theirs.sendall(b"unread")
        ours.close()
        fd = os.dup(theirs.fileno())
        theirs.close()
        return fd, None

    return make


class ReadErrorTest(SessionTest):
    def test_a_failed_read_ends_the_run_with_status_1(self):
        cases = [
            # name, standard input, errno on POSIX, output after the banner
            # for the banner's date
            ("directory", directory_input, errno.EISDIR, lambda _: ""),
            ("closed", closed_input, errno.EBADF, lambda _: ""),
            ("reset at the command prompt", reset_input(b"help\n"),
             errno.ECONNRESET, lambda date: help_screen(date) + PROMPT),
            ("reset inside a dialogue", reset_input(b"creat\n1\n"),
             errno.ECONNRESET,
             lambda _: CREATE_TITLE + ASK_NUMBER + FORM_PROMPTS[1]),
        ]
        for name, make_input, error, after_banner in cases:
            with self.subTest(case=name):
                directory = self.temp_dir()
                stdin, preexec_fn = make_input(directory)
                try:
                    proc = subprocess.run(
                        harness.command(), stdin=stdin, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, cwd=directory,
                        preexec_fn=preexec_fn, timeout=harness.TIMEOUT)
                finally:
                    if isinstance(stdin, int) and stdin >= 0:
                        os.close(stdin)
                date = build_date(proc.stdout)
                self.assertIsNotNone(date, readable(proc.stdout))
                expected = gbk(banner(date) + after_banner(date))
                self.assertEqual(readable(proc.stdout), readable(expected))
                self.assertEqual(proc.stdout, expected)
                self.assertEqual(proc.returncode, 1, proc.stderr)
                # One line; on POSIX the C library's words for the errno.
                # The Windows build says it in the system's own words.
                lines = proc.stderr.splitlines(keepends=True)
                self.assertEqual(len(lines), 1, proc.stderr)
                self.assertTrue(lines[0].startswith(ERROR_LINE), proc.stderr)
                if not harness.WINDOWS:
                    self.assertEqual(
                        lines[0], ERROR_LINE + os.strerror(error).encode()
                        + b"\n")
                self.assertEqual(os.listdir(directory), [])

    def test_input_opened_without_blocking_is_waited_for(self):
        # The answers come in pieces, each after the program has waited for
        # it with nothing to read.
        reader, writer = os.pipe()
        flags = fcntl.fcntl(reader, fcntl.F_GETFL)
        fcntl.fcntl(reader, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        proc = subprocess.Popen(harness.command(), stdin=reader,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(reader)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        try:
            output = read_until(proc, gbk(FIRST_PROMPT))
            os.write(writer, b"he")
            time.sleep(0.2)
            os.write(writer, b"lp\n")
            output += read_until(proc, gbk(PROMPT))
            time.sleep(0.2)
            os.write(writer, b"quit\n")
        finally:
            os.close(writer)
        rest, errors = proc.communicate(timeout=harness.TIMEOUT)
        output += rest
        date = build_date(output)
        self.assertIsNotNone(date, readable(output))
        expected = gbk(banner(date) + help_screen(date) + PROMPT + FAREWELL)
        self.assertEqual(readable(output), readable(expected))
        self.assertEqual(output, expected)
        self.assertEqual(proc.returncode, 0, errors)
        self.assertEqual(errors, b"")


if __name__ == "__main__":
    unittest.main()
