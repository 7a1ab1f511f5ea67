"""The Windows program in a Windows console: wine's own, in a tmux pane.

wine gives a program started on a terminal a console of its own and draws
it on that terminal in the locale's character set, UTF-8 here. The console
is put in code page 437, 936 or 65001 with chcp, and student_records.exe is
started from it directly: in every code page its texts must read as
Chinese and typed Chinese must reach it, since it talks to the console in
the console's own characters, not in code page bytes. The console's code
page must be the same after the run.

In code page 437 every dialogue gets its answers typed at the keyboard,
each once its question is on the screen: creat, add, change (whole and
field by field), del, show, saved, help and quit; backup.txt must then hold
the GBK bytes of the table. Ctrl+Z then Enter at the command prompt is
typed too: wine's console drops the Ctrl+Z, so the program must still be
waiting afterwards. In 936 and 65001 a shorter session: a record with a
Chinese name, Backspace used in it, a character GBK lacks refused, the
table shown.

Run by CTest with STUDENT_RECORDS (the .exe) and STUDENT_RECORDS_EMULATOR
(the script that runs a program under wine, and prepares its prefix).
Exits 77 (skipped) where tmux or wine is missing.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import harness  # noqa: E402
from harness import Record  # noqa: E402
from tmux_pane import Failure, Keys, Pane, check  # noqa: E402

SKIPPED = 77
# A wine start may take a while.
WAIT = 60

A = Record(1, "张三", 20, "男", "2000-01-01", "北京路", "13800138000", 88.5)
B = Record(2, "李四", 19, "女", "2001-12-31", "上海路", "021-5555", 95)
C = Record(3, "王五", 21, "男", "1999-09-09", "广州路", "020-8888", 75)
A2 = Record(7, "孙七", 22, "女", "1998-08-08", "深圳市南山区", "0755-1234",
            60.5)
B2 = B.but(name="赵六", score="99")
REFUSAL = "输入中有GBK编码里没有的字符,请重新输入"


def last_line(text):
    return text.rstrip("\n").split("\n")[-1]


def windows_path(path):
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def every_dialogue():
    form = list(harness.FORM_PROMPTS)
    return ([(harness.FIRST_PROMPT, "creat")]
            + list(zip(form, A)) + list(zip(form, B)) + [("学号->", "0")]
            + [(harness.PROMPT, "add")] + list(zip(form, C))
            # The whole record 1, then record 2 field by field.
            + [(harness.PROMPT, "change"), (harness.CHANGE_WHICH, "1"),
               (last_line(harness.CHANGE_FOUND), "1")] + list(zip(form, A2))
            + [(harness.PROMPT, "change"), (harness.CHANGE_WHICH, "2"),
               (last_line(harness.CHANGE_FOUND), "2"),
               (last_line(harness.FIELD_MENU), "name"),
               (harness.NEW_VALUE["name"], "赵六"),
               (last_line(harness.GO_ON), "1"),
               (last_line(harness.FIELD_MENU), "score"),
               (harness.NEW_VALUE["score"], "99"),
               (last_line(harness.GO_ON), "0")]
            + [(harness.PROMPT, "del"), (harness.DELETE_WHICH, "3"),
               (harness.PROMPT, "show"),
               (harness.PROMPT, "saved"),
               (last_line(harness.SAVE_QUESTION), "1"),
               (harness.PROMPT, "help")])


def prefix():
    """The wine prefix the emulator script uses, which it has prepared."""
    return os.environ.get("STUDENT_RECORDS_WINEPREFIX") or os.path.join(
        os.environ.get("TMPDIR", "/tmp"), "student-records-wine-%d"
        % os.getuid())


def console_pane(program, where, code_page):
    script = os.path.join(where, "session.cmd")
    with open(script, "w", encoding="ascii", newline="\r\n") as f:
        f.write("@echo off\n"
                "chcp %d\n"
                '"%s"\n'
                "echo exit status %%errorlevel%%\n"
                "chcp\n" % (code_page, windows_path(program)))
    # wine itself, not the emulator script, which asks for a GBK locale:
    # the console is drawn in the pane's UTF-8. The emulator script's
    # server is found in the TMPDIR it gave it, inside the prefix: another
    # TMPDIR would start a second server on the same prefix.
    command = ("env WINEPREFIX=%s TMPDIR=%s WINEDEBUG=-all LC_ALL=C.UTF-8 "
               "wine cmd /c %s"
               % (shlex.quote(prefix()),
                  shlex.quote(os.path.join(prefix(), "tmp")),
                  shlex.quote(windows_path(script))))
    return Pane(where, command, height=60, wait=WAIT)


def lines_of(text):
    # tmux's own line on the pane's end left out; wine's console draws
    # tabs with blanks of its own count.
    lines = [re.sub(r"\s+", " ", line.strip()) for line in text.splitlines()
             if not line.startswith("Pane is dead")]
    return [line for line in lines if line]


def check_code_page(lines, code_page, text):
    check(lines[0].endswith(str(code_page)),
          "the console did not start in %d" % code_page, text)
    check("exit status 0" in lines, "the program did not end with 0", text)
    check(lines[-1].endswith(str(code_page)),
          "code page %d was not kept" % code_page, text)


def whole_session(program, where):
    pane = console_pane(program, where, 437)
    try:
        text = pane.converse(every_dialogue())
        # After help, at the command prompt: Ctrl+Z, Enter.
        pane.wait_for("the prompt after help",
                      lambda t: t.count(harness.PROMPT) > text.count(
                          harness.PROMPT) and t.endswith(harness.PROMPT))
        pane.type(Keys("C-z"))
        pane.type(Keys("Enter"))
        time.sleep(2)
        after = pane.text()
        check(after.endswith(harness.PROMPT) and "exit status" not in after,
              "Ctrl+Z then Enter did more than end an empty line (wine's "
              "console told apart from Windows' in the README is out of "
              "date)", after)
        pane.type("quit")
        status = pane.wait_for_end()
        text = pane.text()
    finally:
        pane.close()
    with open(os.path.join(where, "backup.txt"), "rb") as f:
        report = f.read()
    saved_to = windows_path(where).replace("\\", "/") + "/backup.txt"
    lines = lines_of(text)
    check_code_page(lines, 437, text)
    for line in (harness.HELP_TEMPLATE + harness.TIP).splitlines():
        if "{date}" not in line:
            check(re.sub(r"\s+", " ", line.strip()) in lines,
                  "no banner line %r" % line, text)
    rows = [re.sub(r"\s+", " ", r.row().strip()) for r in (A2, B2)]
    check(all(row in lines for row in rows), "no table of the changed "
          "records", text)
    check("备份成功.备份文件位于" + saved_to in text, "no line of the save", text)
    # The Enter after Ctrl+Z left an empty line behind the prompt.
    check(harness.PROMPT + "\nquit\n" + harness.FAREWELL.strip() in text,
          "no farewell after quit", text)
    check(status == 0, "wine ended with status %d" % status, text)
    expected = harness.gbk(harness.table(A2.row(), B2.row(), file_form=True))
    if report != expected:
        raise Failure("backup.txt holds %r, not %r" % (report, expected))
    print("ok: every dialogue in wine's console at code page 437")


def short_session(program, where, code_page):
    pane = console_pane(program, where, code_page)
    try:
        pane.converse([(harness.FIRST_PROMPT, "creat"), ("学号->", "1")])
        pane.wait_for("the name's question", lambda t: t.endswith("姓名->"))
        pane.type("😀")
        pane.wait_for("the refusal", lambda t: t.endswith(
            REFUSAL + "\n姓名->"))
        pane.tmux("send-keys", "-l", "张三")
        pane.tmux("send-keys", "BSpace")
        pane.tmux("send-keys", "-l", "四")
        pane.tmux("send-keys", "Enter")
        pane.converse([(p, a) for p, a in zip(harness.FORM_PROMPTS[2:],
                                              A[2:])]
                      + [("学号->", "0"), (harness.PROMPT, "quit")])
        pane.wait_for_end()
        text = pane.text()
    finally:
        pane.close()
    lines = lines_of(text)
    check_code_page(lines, code_page, text)
    row = re.sub(r"\s+", " ", A.but(name="张四").row().strip())
    check(row in lines, "no row of 张四", text)
    print("ok: Chinese shown and typed in wine's console at code page %d"
          % code_page)


def main():
    program = os.environ.get("STUDENT_RECORDS", "")
    emulator = os.environ.get("STUDENT_RECORDS_EMULATOR", "")
    if not (program and emulator):
        print("FAILED: STUDENT_RECORDS and STUDENT_RECORDS_EMULATOR must be "
              "set")
        return 1
    missing = [tool for tool in ("tmux", "wine") if not shutil.which(tool)]
    if missing:
        print("skipped: %s missing" % ", ".join(missing))
        return SKIPPED
    try:
        # The emulator prepares the prefix the consoles run in.
        version = subprocess.run([emulator, program, "--version"],
                                 stdout=subprocess.PIPE, timeout=WAIT * 3)
        if version.returncode != 0:
            raise Failure("the .exe did not start under wine: %r" % version)
        with tempfile.TemporaryDirectory(prefix="student-records-wine-") as d:
            whole_session(program, d)
        for code_page in (936, 65001):
            with tempfile.TemporaryDirectory(
                    prefix="student-records-wine-") as d:
                short_session(program, d, code_page)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
