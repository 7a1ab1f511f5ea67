"""The input ending anywhere: sessions cut at every byte.

Each session below is written as the tokens the user types, each with what
reads it (the command loop or a dialogue) and what the program writes after
reading it, up to its next read. A run on the first p bytes of a session then
has one right outcome: the run ends at once at the first read that finds no
more input, so the output is the banner and what follows each token read,
and the exit status is 0 when that read is the command loop's and 1 when it
is a dialogue's.

That output is a prefix of the whole session's output only when the cut
falls between tokens. A cut inside a token leaves a shorter token, and that
is read for what it is: part of a command word is an unknown word, a lone
sign is no number, part of a text too long for its field may fit it, part of
a field word is no field word. Every such case is spelled out below, so no
half-typed answer can give anything but its own reading; nothing later is
shown, and the report file is either absent, or complete with every record
it must hold, and alone in the working directory.
"""

import concurrent.futures
import os
import re
import subprocess
import tempfile
import unittest

import harness
from harness import (ADD_NEEDS_LIST, ASK_NUMBER, BACKUP_QUESTION, CHANGE_DONE,
                     CHANGE_FOUND, CHANGE_MISS, CHANGE_NEEDS_LIST,
                     CHANGE_WHICH, CREATE_CANCELLED, CREATE_TITLE,
                     DELETE_EMPTY, DELETE_MISS, DELETE_WHICH, EMPTY_LIST,
                     FAREWELL, FIELD_MENU, FIELD_WRONG, FORM_PROMPTS, GO_ON,
                     HELP_TEMPLATE, NEW_VALUE, NOT_A_NUMBER, PROMPT,
                     RECREATE_CANCELLED, RECREATE_QUESTION, RECREATE_WRONG,
                     RECREATING, SAVE_QUESTION, SEARCH_NEEDS_LIST, UNKNOWN,
                     banner, build_date, gbk, readable, row, table, too_long)

# Stands for the report's path, which depends on the working directory.
REPORT = "\0report\0"
SAVED = "备份成功.备份文件位于" + REPORT + "\n"

COMMAND_WORDS = {"creat", "add", "change", "del", "search", "show", "saved",
                 "backup", "quit", "help"}
FIELD_WORDS = {"number", "name", "age", "sex", "birthday", "address", "phone",
               "score"}
# Bytes a text field holds, its zero byte aside.
NAME_LIMIT, SEX_LIMIT, TEXT_LIMIT = 51, 9, 49
FIELD_LIMITS = (None, NAME_LIMIT, None, SEX_LIMIT, TEXT_LIMIT, TEXT_LIMIT,
                TEXT_LIMIT, None)

AT_PROMPT, IN_DIALOGUE = "command loop", "dialogue"


class Step:
    """One token typed, read by `reader`, followed by the text `after`.

    `part` tells what a leading part of the token does instead: given the
    part's bytes it gives (text written, reader of the next read), or None
    when the part is read with the same effect as the whole token. `saves`
    is the report file's content once this token is read, if it makes one.
    """

    def __init__(self, token, reader, after, part=lambda _: None, saves=None,
                 separator="\n"):
        self.token = token.encode("gbk")
        self.reader = reader
        self.after = after
        self.part = part
        self.saves = saves
        self.separator = separator.encode("ascii")


def command(word, after, **kw):
    parts = [word[:n].lower() for n in range(1, len(word))]
    assert not COMMAND_WORDS.intersection(parts), word
    # Any part of a command word is an unknown word.
    return Step(word, AT_PROMPT, after,
                part=lambda _: (UNKNOWN + PROMPT, AT_PROMPT), **kw)


def field_word(word, after, **kw):
    parts = [word[:n].lower() for n in range(1, len(word))]
    assert not FIELD_WORDS.intersection(parts), word
    # Any part of a field word is no field word: the menu comes again.
    return Step(word, IN_DIALOGUE, after,
                part=lambda _: (FIELD_WRONG + FIELD_MENU, IN_DIALOGUE), **kw)


_INTEGER_START = re.compile(rb"[+-]?[0-9]")
_REAL_START = re.compile(rb"[+-]?\.?[0-9]")


def number(token, after, real=False, **kw):
    start = _REAL_START if real else _INTEGER_START

    def part(data):
        # Every leading part of a number is a number, but for a lone sign
        # (or point), which is refused and asked for again.
        if start.match(token.encode("gbk")) and not start.match(data):
            return NOT_A_NUMBER, IN_DIALOGUE
        return None

    return Step(token, IN_DIALOGUE, after, part=part, **kw)


def choice(token, after, **kw):
    # The answer's value decides what follows; being one byte, it cannot be
    # cut.
    assert len(token.encode("gbk")) == 1, token
    return Step(token, IN_DIALOGUE, after, **kw)


def text(token, after, limit, accepted_after=None, **kw):
    """A text answer. A token too long for the field is refused: `after` is
    then the refusal, and `accepted_after` what a part that fits is followed
    by (the question after this field)."""
    fits = len(token.encode("gbk")) <= limit
    assert fits == (accepted_after is None), token

    def part(data):
        if not fits and len(data) <= limit:
            return accepted_after, IN_DIALOGUE
        return None

    return Step(token, IN_DIALOGUE, after, part=part, **kw)


def form_answers(values, first_step, after_last, separator=" "):
    """The entry form's answers from `first_step` (1 to 8): each followed by
    the next field's prompt, the last one by `after_last`."""
    steps = []
    for step in range(first_step, 9):
        value = str(values[step - 1])
        after = FORM_PROMPTS[step] if step < 8 else after_last
        limit = FIELD_LIMITS[step - 1]
        if limit is None:
            steps.append(number(value, after, real=step == 8,
                                separator=separator))
        else:
            steps.append(text(value, after, limit, separator=separator))
    steps[0].separator = b"\n"
    return steps


def created_record(values, after_last):
    """A record typed in the creat dialogue: its number, then the form from
    the name on."""
    return ([choice(str(values[0]), FORM_PROMPTS[1])]
            + form_answers(values, 2, after_last))


# Session: creat with records, show, add, del (found and not), saved (by
# hand and at once), help.
R1 = (1, "张三", 20, "男", "2000-01-01", "北京路", "13800138000", "88.5")
R2 = (2, "Li", 19, "F", "2001-02-03", "Road", "123", "-3")
R3 = (3, "王五", 21, "M", "1999-12-31", "Street", "555", "1.5e6")
ROW1 = row(1, "张三", 20, "男", "2000-01-01", "北京路", "13800138000", "88.5")
ROW2 = row(2, "Li", 19, "F", "2001-02-03", "Road", "123", "-3")
ROW3 = row(3, "王五", 21, "M", "1999-12-31", "Street", "555", "1.5e+006")

RECORDS_SESSION = (
    [command("creat", CREATE_TITLE + ASK_NUMBER)]
    + created_record(R1, ASK_NUMBER)
    + created_record(R2, ASK_NUMBER)
    + [choice("0", table(ROW1, ROW2) + PROMPT),
       command("show", table(ROW1, ROW2) + PROMPT),
       command("add", FORM_PROMPTS[0])]
    + form_answers(R3, 1, PROMPT)
    + [command("del", DELETE_WHICH),
       choice("2", PROMPT),
       command("del", DELETE_WHICH),
       choice("7", DELETE_MISS + PROMPT),
       command("saved", SAVE_QUESTION),
       choice("0", PROMPT),
       command("saved", SAVE_QUESTION),
       choice("1", SAVED + PROMPT, saves=table(ROW1, ROW3, file_form=True)),
       command("help", HELP_TEMPLATE + PROMPT),
       command("quit", FAREWELL)]
)

# Session: the re-create question (a wrong number, no number, cancel, yes),
# change in full and in part.
R5 = (5, "Ann", 30, "F", "1990-05-05", "Lane", "999", "70")
R6 = (6, "Bob", 22, "M", "2002-02-02", "Ave", "777", "60")
R8 = (8, "小红", 23, "女", "2003-03-03", "长江路", "888", ".5")
R16 = (16, "Bobby", 32, "M", "2002-02-02", "Ave", "7770", "61")
ROW5 = row(*R5)
ROW6 = row(*R6)
ROW8 = row(8, "小红", 23, "女", "2003-03-03", "长江路", "888", "0.5")
ROW16 = row(*R16)
ROW8_CHANGED = row(8, "Kitty", 23, "女", "2003-03-03", "长江路", "888", "99.5")

CHANGE_SESSION = (
    [command("creat", CREATE_TITLE + ASK_NUMBER)]
    + created_record(R5, ASK_NUMBER)
    + [choice("0", table(ROW5) + PROMPT),
       command("creat", RECREATE_QUESTION),
       choice("7", RECREATE_WRONG),
       number("no", NOT_A_NUMBER),
       choice("0", RECREATE_CANCELLED + PROMPT),
       command("creat", RECREATE_QUESTION),
       choice("1", RECREATING + CREATE_TITLE + ASK_NUMBER)]
    + created_record(R6, ASK_NUMBER)
    + created_record(R8, ASK_NUMBER)
    + [choice("0", table(ROW6, ROW8) + PROMPT),
       command("change", CHANGE_WHICH),
       choice("9", CHANGE_MISS),
       choice("6", CHANGE_FOUND),
       choice("1", FORM_PROMPTS[0])]
    + form_answers(R16, 1, CHANGE_DONE + PROMPT)
    + [command("change", CHANGE_WHICH),
       choice("8", CHANGE_FOUND),
       choice("2", FIELD_MENU),
       field_word("Name", NEW_VALUE["name"]),
       text("Kitty", GO_ON, NAME_LIMIT),
       choice("1", FIELD_MENU),
       field_word("score", NEW_VALUE["score"]),
       number("99.5", GO_ON, real=True),
       choice("0", PROMPT),
       command("show", table(ROW16, ROW8_CHANGED) + PROMPT),
       command("quit", FAREWELL)]
)

# Session: every command on an empty list, a cancelled creat, words that do
# nothing, a text refused as too long; tokens parted by CR LF and tabs, the
# first behind blank lines.
R_MINUS = (-1, "李四", 18, "男", "May2000", "上海", "12345", "1e39")
ROW_MINUS = row(-1, "李四", 18, "男", "May2000", "上海", "12345", "1.#INF")


def _minus_record():
    name, age, sex, *rest = form_answers(R_MINUS, 2, ASK_NUMBER)
    # The sex is first typed too long, then again as it is kept.
    refused = text("abcdefghijk", too_long(SEX_LIMIT), SEX_LIMIT,
                   accepted_after=FORM_PROMPTS[4], separator="\t")
    sex.separator = b"\r\n"
    return [number("-1", FORM_PROMPTS[1]), name, age, refused, sex] + rest


EMPTY_SESSION = (
    [command("show", EMPTY_LIST + PROMPT, separator="\r\n\r\n  "),
     command("add", ADD_NEEDS_LIST + PROMPT, separator="\r\n"),
     command("change", CHANGE_NEEDS_LIST + PROMPT, separator="\t"),
     command("del", DELETE_WHICH, separator="\r\n"),
     number("x1", NOT_A_NUMBER, separator="\t"),
     choice("4", DELETE_EMPTY + PROMPT, separator="\t"),
     command("saved", SAVE_QUESTION, separator="\r\n"),
     choice("1", EMPTY_LIST + PROMPT, saves="", separator="\r\n"),
     command("creat", CREATE_TITLE + ASK_NUMBER, separator="\r\n"),
     choice("0", CREATE_CANCELLED + PROMPT, separator="\r\n"),
     command("search", SEARCH_NEEDS_LIST + PROMPT, separator="\r\n"),
     command("backup", BACKUP_QUESTION, separator="\r\n"),
     choice("0", PROMPT, separator="\r\n"),
     command("Creat", CREATE_TITLE + ASK_NUMBER, separator="\r\n")]
    + _minus_record()
    + [choice("0", table(ROW_MINUS) + PROMPT, separator="\r\n"),
       command("hello", UNKNOWN + PROMPT, separator="\r\n"),
       command("quit", FAREWELL, separator="\r\n")]
)


class Cut:
    """What a run on the first `length` bytes of a session must give."""

    def __init__(self, written, status, report):
        self.written = written  # after the banner, with REPORT in it
        self.status = status
        self.report = report    # the report's content, or None for no file


def session_input(steps):
    return b"".join(s.separator + s.token for s in steps) + b"\n"


def status_at(reader):
    return 0 if reader == AT_PROMPT else 1


def cut_at(steps, length):
    """The outcome of a run on the first `length` bytes, from the steps."""
    written = []
    report = None
    end = 0
    for k, step in enumerate(steps):
        start = end + len(step.separator)
        end = start + len(step.token)
        if length <= start:
            # The input ends before this token: its read finds nothing.
            return Cut("".join(written), status_at(step.reader), report)
        if length < end:
            # Only a leading part of this token is there; the read after it
            # finds nothing.
            outcome = step.part(step.token[:length - start])
            if outcome is None:
                outcome = step.after, steps[k + 1].reader
            written.append(outcome[0])
            return Cut("".join(written), status_at(outcome[1]), report)
        written.append(step.after)
        if step.saves is not None:
            report = step.saves
    # Every token read: the last one is quit.
    return Cut("".join(written), 0, report)


def report_path(directory):
    path = os.path.realpath(directory) + "/backup.txt"
    # Under wine the file system's root is drive Z:.
    return ("Z:" + path) if harness.WINDOWS else path


def run_cut(data):
    """Runs on `data` in a fresh working directory. Gives the result (None
    when the run did not end in time), the files left there and the path
    the report has there."""
    with tempfile.TemporaryDirectory(prefix="student-records-") as directory:
        try:
            result = harness.run(data, cwd=directory)
        except subprocess.TimeoutExpired:
            result = None
        files = {}
        for name in os.listdir(directory):
            with open(os.path.join(directory, name), "rb") as f:
                files[name] = f.read()
        return result, files, report_path(directory)


class EndOfInputTest(harness.SessionTest):
    SESSIONS = {
        "records": RECORDS_SESSION,
        "change": CHANGE_SESSION,
        "empty list": EMPTY_SESSION,
    }

    def cut_lengths(self, size, offset):
        # Under wine each run costs about half a second: a sample of the
        # cuts, shifted from session to session.
        every = 7 if harness.EMULATOR else 1
        return sorted({0, size} | set(range(offset % every, size, every)))

    def test_session_cut_at_every_byte(self):
        for offset, (name, steps) in enumerate(self.SESSIONS.items()):
            data = session_input(steps)
            lengths = self.cut_lengths(len(data), 3 * offset)
            with concurrent.futures.ThreadPoolExecutor(8) as pool:
                outcomes = pool.map(lambda n: run_cut(data[:n]), lengths)
                for length, outcome in zip(lengths, outcomes):
                    with self.subTest(session=name, cut=length,
                                      ending=data[max(0, length - 30):length]):
                        self.check_cut(cut_at(steps, length), *outcome)

    def check_cut(self, cut, result, files, path):
        self.assertIsNotNone(result, "the run did not end")
        date = build_date(result.stdout)
        self.assertIsNotNone(
            date, "no well-formed build date in the banner; status %r, "
            "output %r, errors %r" % (result.status, result.stdout[:200],
                                      result.stderr[-2000:]))
        expected = gbk((banner(date) + cut.written).replace("{date}", date)
                       .replace(REPORT, path))
        self.assertEqual(readable(result.stdout), readable(expected))
        self.assertEqual(result.stdout, expected)
        self.assertEqual(result.status, cut.status, result.stderr)
        if cut.report is None:
            self.assertEqual(files, {})
        else:
            self.assertEqual(files, {"backup.txt": gbk(cut.report)})


if __name__ == "__main__":
    unittest.main()
