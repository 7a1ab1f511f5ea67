"""The banner, help, command words read in any case and in pieces, the
whitespace between them, quit and the end of the input at the command
prompt; and, with the input kept open, that each question arrives before
the program waits for its answer."""

import datetime
import functools
import os
import subprocess
import threading
import time
import unittest

from harness import (ADD_NEEDS_LIST, ASK_NUMBER, BACKUP_QUESTION,
                     CHANGE_NEEDS_LIST, CREATE_CANCELLED, CREATE_TITLE,
                     DELETE_EMPTY, DELETE_WHICH, EMPTY_LIST, FAREWELL,
                     FIRST_PROMPT, PROGRAM, PROMPT, SAVE_QUESTION,
                     SEARCH_NEEDS_LIST, TIMEOUT, UNKNOWN, SessionTest, banner,
                     build_date, command, gbk, help_screen, readable, run)

CREAT_CANCELLED_AT_ONCE = CREATE_TITLE + ASK_NUMBER + CREATE_CANCELLED
WHITESPACE = [b"\t", b"\n", b"\v", b"\f", b"\r", b" "]


@functools.lru_cache(maxsize=None)
def the_build_date():
    """The date the banner shows, read once: every run writes the same."""
    return build_date(run("quit\n").stdout)


def words(*items):
    """Words typed one after another, blank-separated; str items as GBK."""
    return b" ".join(i if isinstance(i, bytes) else i.encode("gbk")
                     for i in items) + b"\n"


class ScreensTest(SessionTest):
    def test_banner_then_quit(self):
        self.session("quit\n", FAREWELL)

    def test_banner_date_is_the_day_the_program_was_built(self):
        # A date written into the source would soon be another day than the
        # binary's own.
        date = the_build_date()
        self.assertIsNotNone(date)
        day = datetime.datetime.strptime(date.replace("  ", " 0"),
                                         "%b %d %Y").date()
        built = datetime.date.fromtimestamp(os.path.getmtime(PROGRAM))
        # A day of slack either way: the compiler's time zone, and a build
        # that crossed midnight.
        self.assertLessEqual(abs((day - built).days), 1)

    def test_help_shows_the_screen_without_tip_or_first_prompt(self):
        date = the_build_date()
        self.session("help\nquit\n", help_screen(date) + PROMPT + FAREWELL)

    def test_later_prompts_are_the_command_prompt(self):
        # Unknown words only give the prompt again; B19 stands only once, at
        # the start.
        date = the_build_date()
        self.session("xyz\nabc\nhelp\nxyz\nhelp\nquit\n",
                     UNKNOWN + PROMPT + UNKNOWN + PROMPT + help_screen(date)
                     + PROMPT + UNKNOWN + PROMPT + help_screen(date) + PROMPT
                     + FAREWELL)

    def test_unrecognised_words(self):
        unknown = [
            "create", "creat1", "show2", "quit.", "helpquit", "q", "学生",
            "ＱＵＩＴ", "退出",
            # Bytes other than the six whitespace bytes belong to the word.
            b"quit\x00", b"\x00help", b"quit\x1c", b"\x1fhelp", b"\xa0show",
            b"sh\x7fow", b"add\x85",
        ]
        self.session(words(*unknown) + b"quit\n",
                     (UNKNOWN + PROMPT) * len(unknown) + FAREWELL)

    def test_command_words_in_any_case(self):
        date = the_build_date()
        cases = [  # (typed, what the command writes before the prompt)
            ("CREAT 0", CREAT_CANCELLED_AT_ONCE),
            ("Creat 0", CREAT_CANCELLED_AT_ONCE),
            ("cReAt 0", CREAT_CANCELLED_AT_ONCE),
            ("ADD", ADD_NEEDS_LIST),
            ("Change", CHANGE_NEEDS_LIST),
            ("DEL 1", DELETE_WHICH + DELETE_EMPTY),
            ("SEARCH", SEARCH_NEEDS_LIST),
            ("sHoW", EMPTY_LIST),
            ("SAVED 0", SAVE_QUESTION),
            ("BackUp 0", BACKUP_QUESTION),
            ("HELP", help_screen(date)),
        ]
        self.session(words(*(typed for typed, _ in cases), "QuIt"),
                     "".join(written + PROMPT for _, written in cases)
                     + FAREWELL, cwd=self.temp_dir())

    def test_long_words_are_read_in_pieces_of_nine_bytes(self):
        date = the_build_date()
        miss = UNKNOWN + PROMPT
        cases = [  # (typed, written)
            ("abcdefghi", miss),
            ("abcdefghij", miss * 2),
            ("showshowshow", miss * 2),  # 'showshows', 'how'
            ("abcdefghshow", miss * 2),  # 'abcdefghs', 'how'
            ("abcdefghishow", miss + EMPTY_LIST + PROMPT),
            ("showshowsshow", miss + EMPTY_LIST + PROMPT),
            ("123456789search", miss + SEARCH_NEEDS_LIST + PROMPT),
            ("abcdefghiHELP", miss + help_screen(date) + PROMPT),
            ("abcdefghidel 4", miss + DELETE_WHICH + DELETE_EMPTY + PROMPT),
            ("x" * 18, miss * 2),
            ("x" * 19, miss * 3),
            ("学" * 5, miss * 2),  # ten bytes; the cut splits a character
        ]
        # The last piece ends the run; what follows it is never read.
        self.session(
            words(*(typed for typed, _ in cases), "abcdefghiquit", "help"),
            "".join(written for _, written in cases) + miss + FAREWELL)

    def test_every_whitespace_byte_separates_words(self):
        typed = b"\r\n\r\n\t \v\f  " + b"".join(
            b"search" + ws + b"add" + ws * 3 for ws in WHITESPACE)
        self.session(typed + b"show\r\nquit\r\n",
                     (SEARCH_NEEDS_LIST + PROMPT + ADD_NEEDS_LIST + PROMPT)
                     * len(WHITESPACE) + EMPTY_LIST + PROMPT + FAREWELL)

    def test_input_bytes_pass_unchanged(self):
        # No byte of the input is special: a text-mode standard input would
        # take 0x1A for the end of the input, or drop the CR of CR LF.
        self.session(b"\x1aquit\r\nxyz\rquit\n",
                     UNKNOWN + PROMPT + UNKNOWN + PROMPT + FAREWELL)

    def test_several_commands_on_one_line(self):
        date = the_build_date()
        self.session("search add help show quit help show\n",
                     SEARCH_NEEDS_LIST + PROMPT + ADD_NEEDS_LIST + PROMPT
                     + help_screen(date) + PROMPT + EMPTY_LIST + PROMPT
                     + FAREWELL)

    def test_end_of_input_at_the_command_prompt(self):
        date = the_build_date()
        cases = [  # (typed, written after the banner); the status is 0
            ("", ""),
            ("\n\n \t\r\n", ""),
            ("help", help_screen(date) + PROMPT),
            ("hel", UNKNOWN + PROMPT),
            ("quit", FAREWELL),
            ("show\nabcdefghiqui",
             EMPTY_LIST + PROMPT + (UNKNOWN + PROMPT) * 2),
        ]
        for typed, written in cases:
            with self.subTest(typed=typed):
                self.session(typed, written)


class Conversation:
    """The program with its standard input kept open, as at a terminal:
    each answer is sent only once the question before it has arrived."""

    def __init__(self, test):
        self.test = test
        self.proc = subprocess.Popen(command(), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        test.addCleanup(self._close)
        self.output = bytearray()
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            with self.changed:
                self.output += chunk
                self.changed.notify_all()
            if not chunk:
                return

    def _close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.proc.stdin.close()
        self.proc.stdout.close()

    def wait_for(self, expected):
        """Waits until the whole output so far is `expected` (bytes)."""
        deadline = time.monotonic() + TIMEOUT
        with self.changed:
            while (len(self.output) < len(expected)
                   and time.monotonic() < deadline):
                self.changed.wait(deadline - time.monotonic())
            self.test.assertEqual(readable(bytes(self.output)),
                                  readable(expected))
            self.test.assertEqual(bytes(self.output), expected)

    def send(self, text):
        self.proc.stdin.write(text.encode("gbk"))
        self.proc.stdin.flush()


class TerminalTest(unittest.TestCase):
    maxDiff = None

    def test_each_question_arrives_before_the_answer_is_awaited(self):
        talk = Conversation(self)
        deadline = time.monotonic() + TIMEOUT
        first_prompt = gbk(FIRST_PROMPT)
        with talk.changed:
            while (not talk.output.endswith(first_prompt)
                   and time.monotonic() < deadline
                   and talk.reader.is_alive()):
                talk.changed.wait(0.1)
        date = build_date(bytes(talk.output))
        self.assertIsNotNone(date, readable(bytes(talk.output)))
        written = banner(date)
        talk.wait_for(gbk(written))
        for answer, reply in [
                ("help\n", help_screen(date) + PROMPT),
                ("creat\n", CREATE_TITLE + ASK_NUMBER),
                ("0\n", CREATE_CANCELLED + PROMPT),
                ("del\n", DELETE_WHICH),
                ("3\n", DELETE_EMPTY + PROMPT),
                # quit ends the run without waiting for the end of input.
                ("quit\n", FAREWELL)]:
            talk.send(answer)
            written += reply
            talk.wait_for(gbk(written))
        self.assertEqual(talk.proc.wait(timeout=TIMEOUT), 0)


if __name__ == "__main__":
    unittest.main()
