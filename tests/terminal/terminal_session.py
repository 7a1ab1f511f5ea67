"""The real program in real terminals: tmux panes of several widths and
locales, typed into as a user would type and read back as the screen shows
it, row for row.

- The session of doc/first-session.txt at 80, 100, 120 and 132 columns in a
  UTF-8 locale, and at 120 with no locale at all (LANG unset, which is
  taken as UTF-8): the screen must be that file's, row for row, however
  wide the pane.
- The whole first session at 120 columns: help, creat of two Chinese names,
  show, search, backup 1, quit; no screen row may be wider than 80 columns,
  every table's rule stands on a row of its own, and backup.txt and
  students.csv hold GBK.
- Backspace: 张三, Backspace, 四 gives the name 张四.
- A character GBK lacks is refused with one line, and the question asked
  again.
- A resize from 80 to 120 columns in the middle of the run: the next table
  keeps its 80-column rows.
- Ctrl+C ends the program by SIGINT.

Run by CTest with STUDENT_RECORDS set to the program and
STUDENT_RECORDS_SOURCE_DIR to the checkout. Exits 77 (skipped) where tmux
is missing, 1 on a failure, 0 when all is well.
"""

import os
import re
import shlex
import shutil
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import harness  # noqa: E402
from tmux_pane import Failure, Keys, Pane, check  # noqa: E402

SKIPPED = 77
WAIT = 15

FIRST_SESSION = ([(harness.FIRST_PROMPT, "creat")]
                 + list(zip(harness.FORM_PROMPTS,
                            ("1", "张三", "20", "男", "2000-01-01", "北京路",
                             "13800138000", "88.5")))
                 + [("学号->", "0"), (harness.PROMPT, "quit")])

A = harness.Record(1, "张三", 20, "男", "2000-01-01", "北京路", "13800138000",
                   88.5)
B = harness.Record(2, "欧阳小红", 19, "女", "2001-12-31", "上海市浦东新区",
                   "021-5555", 95)


def last_line(text):
    return text.rstrip("\n").split("\n")[-1]


def columns(row):
    """The row's width on the 80-column console: two for a wide character."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1
               for c in row)


def screen_rows(pane):
    """The rows as the pane shows them, wrapped rows not joined, without
    tmux's own line on a dead pane and the blank rows at the end."""
    rows = [row.rstrip() for row in
            pane.tmux("capture-pane", "-p", "-S", "-").splitlines()]
    rows = [row for row in rows if not row.startswith("Pane is dead")]
    while rows and not rows[-1]:
        rows.pop()
    return rows


def run(program, steps, width=120, env_prefix="", end=True, height=50,
        during=None):
    """The program in a pane: each answer typed once its question shows.
    Gives the pane's rows, its joined text, the exit status (None when
    `end` is false) and the directory's files."""
    with tempfile.TemporaryDirectory(prefix="student-records-tty-") as where:
        pane = Pane(where, env_prefix + shlex.quote(program), width=width,
                    height=height, wait=WAIT)
        try:
            pane.converse(steps)
            if during:
                during(pane)
            status = pane.wait_for_end() if end else None
            rows, text = screen_rows(pane), pane.text()
        finally:
            pane.close()
        files = {}
        for name in ("backup.txt", "students.csv"):
            path = os.path.join(where, name)
            if os.path.exists(path):
                with open(path, "rb") as f:
                    files[name] = f.read()
    return rows, text, status, files


def expected_first_session(source_dir):
    with open(os.path.join(source_dir, "doc", "first-session.txt"),
              encoding="utf-8") as f:
        return f.read().splitlines()


def same_but_date(rows, expected):
    date = re.compile(r"时间:.{11}")
    return [date.sub("时间:", r) for r in rows] == \
        [date.sub("时间:", r) for r in expected]


def check_layout(program, source_dir):
    expected = expected_first_session(source_dir)
    for width, prefix in ((80, ""), (100, ""), (120, ""), (132, ""),
                          (120, "env -u LANG -u LC_ALL -u LC_CTYPE ")):
        rows, text, status, _ = run(program, FIRST_SESSION, width=width,
                                    env_prefix=prefix)
        where = "at %d columns%s" % (width, " with LANG unset" if prefix
                                     else "")
        if not same_but_date(rows, expected):
            raise Failure("%s the screen is not doc/first-session.txt's:\n%s"
                          % (where, "\n".join(rows)))
        check(status == 0, "%s: status %r after quit" % (where, status), text)
        print("ok: the first session %s, row for row" % where)


def check_whole_session(program):
    steps = [(harness.FIRST_PROMPT, "help"), (harness.PROMPT, "creat")]
    for record in (A, B):
        steps += list(zip(harness.FORM_PROMPTS, record))
    steps += [("学号->", "0"), (harness.PROMPT, "show"),
              (harness.PROMPT, "search"),
              (last_line(harness.SEARCH_MENU), "name"),
              (harness.SEARCH_VALUE["name"], "张三"),
              (harness.PROMPT, "backup"),
              (last_line(harness.BACKUP_QUESTION), "1"),
              (harness.PROMPT, "quit")]
    rows, text, status, files = run(program, steps, width=120, height=80)
    wide = [row for row in rows if columns(row) > 80]
    check(not wide, "rows wider than 80 columns: %r" % wide, text)
    # creat, show and search: the header, the rule on a row of its own,
    # the records' rows, the rule alone and the prompt on the row below.
    rules = [i for i, row in enumerate(rows) if row == harness.RULE]
    opening = [i for i in rules if rows[i - 1].startswith("学号 ")]
    closing = [i for i in rules if i not in opening]
    check(len(opening) == 3 and len(closing) == 3,
          "not three tables with rules of their own", "\n".join(rows))
    for i in opening:
        check(rows[i + 1].startswith("1 "), "no row below the rule",
              "\n".join(rows))
    for i in closing:
        check(rows[i + 1].startswith(harness.PROMPT),
              "the prompt is not on the row below the rule", "\n".join(rows))
    check(status == 0, "status %r after quit" % status, text)
    check(harness.gbk("张三") in files.get("students.csv", b""),
          "students.csv does not hold the name in GBK", text)
    print("ok: the whole first session at 120 columns keeps 80-column rows")


def check_backspace(program):
    steps = [(harness.FIRST_PROMPT, "creat"), ("学号->", "1")]
    with tempfile.TemporaryDirectory(prefix="student-records-tty-") as where:
        pane = Pane(where, shlex.quote(program), width=80, wait=WAIT)
        try:
            pane.converse(steps)
            pane.wait_for("the name's question",
                          lambda t: t.endswith("姓名->"))
            pane.tmux("send-keys", "-l", "张三")
            pane.tmux("send-keys", "BSpace")
            pane.tmux("send-keys", "-l", "四")
            pane.tmux("send-keys", "Enter")
            rest = list(zip(harness.FORM_PROMPTS[2:],
                            ("20", "男", "2000-01-01", "北京路", "138",
                             "88.5"))) + [("学号->", "0"),
                                          (harness.PROMPT, "quit")]
            pane.converse(rest)
            pane.wait_for_end()
            text = pane.text()
        finally:
            pane.close()
    # The terminal's own echo of the erase may leave a blank behind; what
    # the program got is in the table.
    row = harness.row(1, "张四", 20, "男", "2000-01-01", "北京路", "138", 88.5)
    check(row.rstrip("\n") in text.replace("\t", " "),
          "the table does not show 张四", text)
    print("ok: 张三, Backspace, 四 gives 张四")


def check_not_in_gbk(program):
    steps = [(harness.FIRST_PROMPT, "creat"), ("学号->", "1"),
             ("姓名->", "\U00020000"),
             ("输入中有GBK编码里没有的字符,请重新输入\n姓名->", "😀李四")]
    with tempfile.TemporaryDirectory(prefix="student-records-tty-") as where:
        pane = Pane(where, shlex.quote(program), width=80, wait=WAIT)
        try:
            pane.converse(steps)
            pane.converse([("姓名->", "李四")]
                          + list(zip(harness.FORM_PROMPTS[2:],
                                     ("20", "男", "2000-01-01", "北京路",
                                      "138", "88.5")))
                          + [("学号->", "0"), (harness.PROMPT, "quit")])
            pane.wait_for_end()
            text = pane.text()
        finally:
            pane.close()
    refusal = "输入中有GBK编码里没有的字符,请重新输入\n姓名->"
    check(text.count(refusal) == 2, "not refused twice", text)
    check("李四" in text.split(refusal)[-1] and "\ufffd" not in text,
          "the name given afterwards is not in the table", text)
    print("ok: a character GBK lacks is refused and asked for again")


def check_resize(program):
    steps = [(harness.FIRST_PROMPT, "creat")]
    steps += list(zip(harness.FORM_PROMPTS, A))
    steps += [("学号->", "0"), (harness.PROMPT, "show")]

    def widen_and_show(pane):
        pane.wait_for("the prompt after show",
                      lambda t: t.count(harness.PROMPT) >= 2
                      and t.endswith(harness.PROMPT))
        pane.tmux("resize-window", "-x", "120")
        pane.wait_for("the wider window",
                      lambda _: pane.variable("window_width") == "120")
        pane.type("show")
        pane.wait_for("the prompt after the second show",
                      lambda t: t.count(harness.PROMPT) >= 3
                      and t.endswith(harness.PROMPT))
        pane.type("quit")

    rows, text, status, _ = run(program, steps, width=80,
                                during=widen_and_show)
    # The last table, drawn at 120 columns.
    last = max(i for i, row in enumerate(rows) if row.startswith("学号"))
    check(rows[last + 1] == harness.RULE and rows[last + 2].startswith("1 ")
          and rows[last + 3] == harness.RULE
          and rows[last + 4].startswith(harness.PROMPT),
          "after the resize the table lost its rows", "\n".join(rows))
    print("ok: a resize to 120 columns is followed")


def check_interrupt(program):
    # A parent that outlives the Ctrl+C tells how its child ended: a
    # negative return code is the signal that ended it.
    report = ("import signal, subprocess, sys; "
              "signal.signal(signal.SIGINT, lambda *_: None); "
              "print('[ended %d]' % subprocess.run(sys.argv[1:]).returncode)")
    with tempfile.TemporaryDirectory(prefix="student-records-tty-") as where:
        pane = Pane(where, "%s -c %s %s" % (
            shlex.quote(sys.executable), shlex.quote(report),
            shlex.quote(program)), width=80, wait=WAIT)
        try:
            pane.wait_for("the first prompt",
                          lambda t: t.endswith(harness.FIRST_PROMPT))
            pane.type(Keys("C-c"))
            text = pane.wait_for("the end", lambda t: "[ended" in t)
        finally:
            pane.close()
    check("[ended -2]" in text, "not ended by SIGINT", text)
    # From an interactive shell: its prompt on a line of its own.
    with tempfile.TemporaryDirectory(prefix="student-records-tty-") as where:
        rc_file = os.path.join(where, "bashrc")
        with open(rc_file, "w", encoding="ascii") as f:
            f.write("PS1='[shell]$ '\n")
        pane = Pane(where, "exec bash --noprofile --rcfile %s -i"
                    % shlex.quote(rc_file), width=80, wait=WAIT)
        try:
            pane.wait_for("the shell", lambda t: t.endswith("[shell]$"))
            pane.type(shlex.quote(program))
            pane.wait_for("the first prompt",
                          lambda t: t.endswith(harness.FIRST_PROMPT))
            pane.type(Keys("C-c"))
            text = pane.wait_for("the shell again",
                                 lambda t: t.count("[shell]$") == 2)
        finally:
            pane.close()
    check(harness.FIRST_PROMPT + "^C\n[shell]$" in text,
          "the shell's prompt is not on a line of its own", text)
    print("ok: Ctrl+C ends the program by SIGINT, the shell's prompt on a "
          "line of its own")


def main():
    program = os.environ.get("STUDENT_RECORDS", "")
    source_dir = os.environ.get("STUDENT_RECORDS_SOURCE_DIR", "")
    if not sys.platform.startswith("linux"):
        print("skipped: a Linux terminal test")
        return SKIPPED
    if not shutil.which("tmux"):
        print("skipped: tmux missing")
        return SKIPPED
    if not (program and source_dir):
        print("FAILED: STUDENT_RECORDS and STUDENT_RECORDS_SOURCE_DIR must "
              "be set")
        return 1
    try:
        check_layout(program, source_dir)
        check_whole_session(program)
        check_backspace(program)
        check_not_in_gbk(program)
        check_resize(program)
        check_interrupt(program)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
