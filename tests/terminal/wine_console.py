"""The Windows program in a Windows console: wine's own, in a tmux pane.

wine gives a program started on a terminal a console of its own and draws
it on that terminal in the locale's character set, GBK here; luit turns
that into UTF-8 for tmux and what is typed into GBK. The console starts in
code page 437, and run_student_records.cmd is started from it: the program
must run in code page 936, so that its texts read as Chinese, and the
console must be back in 437 afterwards.

Every dialogue gets its answers typed at the keyboard, each once its
question is on the screen: creat, add, change (whole and field by field),
del, show, saved, help and quit. backup.txt must then hold the GBK bytes of
the table. Ctrl+Z then Enter at the command prompt is typed too: wine's
console drops the Ctrl+Z, so the program must still be waiting afterwards.

On pipes first, the .cmd must pass the program's bytes and exit status on
unchanged: a session ended by quit (0) and one that ends inside a dialogue
(1), each next to the .exe started directly.

Run by CTest with STUDENT_RECORDS_CMD_LAUNCHER (the .cmd beside the .exe)
and STUDENT_RECORDS_EMULATOR (the script that runs a program under wine).
Exits 77 (skipped) where tmux, luit, wine or the zh_CN.GBK locale is
missing.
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


def last_line(text):
    return text.rstrip("\n").split("\n")[-1]


def windows_path(path):
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def steps():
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


def session(emulator, launcher, where):
    script = os.path.join(where, "session.cmd")
    with open(script, "w", encoding="ascii", newline="\r\n") as f:
        f.write("@echo off\n"
                "chcp 437\n"
                'call "%s"\n'
                "echo exit status %%errorlevel%%\n"
                "chcp\n" % windows_path(launcher))
    command = "luit -encoding GBK -- %s cmd /c %s" % (
        shlex.quote(emulator), shlex.quote(windows_path(script)))
    pane = Pane(where, command, height=60, wait=WAIT)
    try:
        text = pane.converse(steps())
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
        return pane.text(), status
    finally:
        pane.close()


def on_pipes(emulator, launcher):
    program = os.path.join(os.path.dirname(launcher), "student_records.exe")
    for session in ("creat\n1 张三 20 男 2000-01-01 北京路 138 88.5\n0\n"
                    "show\nquit\n", "creat\n1 张三\n"):
        results = []
        for command in ([emulator, program],
                        [emulator, "cmd", "/c", windows_path(launcher)]):
            result = subprocess.run(command, input=harness.typed(session),
                                    stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, timeout=WAIT)
            results.append((result.stdout, result.returncode))
        if results[0] != results[1]:
            raise Failure("on pipes the .cmd gave %r, the .exe %r"
                          % (results[1], results[0]))


def run(emulator, launcher):
    on_pipes(emulator, launcher)
    with tempfile.TemporaryDirectory(prefix="student-records-wine-") as where:
        text, status = session(emulator, launcher, where)
        with open(os.path.join(where, "backup.txt"), "rb") as f:
            report = f.read()
        saved_to = windows_path(where).replace("\\", "/") + "/backup.txt"

    # tmux's own line on the pane's end left out.
    lines = [re.sub(r"\s+", " ", line.strip()) for line in text.splitlines()
             if not line.startswith("Pane is dead")]
    check(lines[0].endswith("437"), "the console did not start in 437", text)
    for line in (harness.HELP_TEMPLATE + harness.TIP).splitlines():
        if "{date}" not in line:
            check(re.sub(r"\s+", " ", line.strip()) in lines,
                  "no banner line %r" % line, text)
    shown = harness.RULE + A2.row() + B2.row() + harness.RULE + harness.PROMPT
    check(shown in text, "no table of the changed records", text)
    check("备份成功.备份文件位于" + saved_to in text, "no line of the save", text)
    # The Enter after Ctrl+Z left an empty line behind the prompt.
    check(harness.PROMPT + "\nquit\n" + harness.FAREWELL.strip() in text,
          "no farewell after quit", text)
    check("exit status 0" in lines, "the .cmd did not give status 0", text)
    check(lines[-1].endswith("437"), "code page 437 was not restored", text)
    check(status == 0, "wine ended with status %d" % status, text)
    expected = harness.gbk(harness.table(A2.row(), B2.row(), file_form=True))
    if report != expected:
        raise Failure("backup.txt holds %r, not %r" % (report, expected))


def main():
    launcher = os.environ.get("STUDENT_RECORDS_CMD_LAUNCHER", "")
    emulator = os.environ.get("STUDENT_RECORDS_EMULATOR", "")
    if not (launcher and emulator):
        print("FAILED: STUDENT_RECORDS_CMD_LAUNCHER and "
              "STUDENT_RECORDS_EMULATOR must be set")
        return 1
    missing = [tool for tool in ("tmux", "luit", "wine")
               if not shutil.which(tool)]
    available = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE,
                               text=True).stdout.lower().split()
    if "zh_cn.gbk" not in available:
        missing.append("the zh_CN.GBK locale")
    if missing:
        print("skipped: %s missing" % ", ".join(missing))
        return SKIPPED
    try:
        run(emulator, launcher)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    print("ok: the .cmd passes bytes and status on pipes; every dialogue in "
          "wine's console, code page 936 for the run and 437 again after it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
