"""The real program in a real terminal: a short session typed into tmux.

The program runs under `luit -encoding GBK` in a tmux pane whose terminal is
UTF-8, as a user on a Linux UTF-8 terminal would run it: luit turns the
program's GBK into UTF-8 for the screen and what is typed into GBK for the
program. Keys are sent only once the question they answer is on the screen,
so a prompt held back in a buffer stops the session here. The screen is
then read for the Chinese banner, the prompts and a table row.

Run by CTest with STUDENT_RECORDS set to the program. Exits 77 (skipped)
where tmux or luit is missing, 1 on a failure, 0 when all is well.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
# Seconds to wait for one screen; the whole session needs a few.
WAIT = 15
POLL = 0.05

FIRST_PROMPT = "请输入操作指令.比如[creat] ->"
PROMPT = "请输入操作指令->"
RULE = "-" * 80
ROW = "1       张三    20      男      2000-01-01  北京路      13800138000   88.5"
FAREWELL = "感谢使用o(∩_∩)o 哈哈"
# Lines whose tabs the terminal turns into blanks, compared with each run of
# blanks made one.
BANNER_LINES = (
    "*学 生 信 息 管 理*",
    "* 作者:Zetur *",
    "*[creat] 创建数据库 *",
    "*[saved] 保存数据库 *",
    "*[quit] 退出 *",
)
TIP = '温馨提示:第一次进入"学生信息管理系统"请先创建数据库'
HEADER = "学号 姓名 年龄 性别 出生年月 住址 号码 成绩"

# Each answer is typed once the screen ends with the question before it.
SESSION = (
    (FIRST_PROMPT, "creat"),
    ("学号->", "1"),
    ("姓名->", "张三"),
    ("年龄->", "20"),
    ("性别->", "男"),
    ("出生年月[比如1994-11-11]->", "2000-01-01"),
    ("住址->", "北京路"),
    ("电话号码 / 手机号码->", "13800138000"),
    ("成绩->", "88.5"),
    ("学号->", "0"),
    (PROMPT, "show"),
    (PROMPT, "quit"),
)


class Failure(Exception):
    pass


class Terminal:
    """A tmux server of our own, on a socket in `directory`, with one pane
    of 200 by 50 cells running `command`."""

    def __init__(self, directory, command):
        self.socket = os.path.join(directory, "tmux.socket")
        config = os.path.join(directory, "tmux.conf")
        with open(config, "w", encoding="ascii") as f:
            # No status line, and the pane stays readable after the program
            # ends.
            f.write("set -g status off\n"
                    "set -g remain-on-exit on\n"
                    "set -g history-limit 10000\n")
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.pop("TMUX", None)
        self.tmux("-f", config, "new-session", "-d", "-x", "200", "-y", "50",
                  "-c", directory, command)

    def tmux(self, *args):
        return subprocess.run(
            ["tmux", "-u", "-S", self.socket] + list(args), env=self.env,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True,
            timeout=WAIT).stdout.decode("utf-8", errors="replace")

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=self.env, timeout=WAIT)

    def text(self):
        """Everything the pane has shown, the scrolled-off part included,
        without the blank rows below the cursor."""
        return self.tmux("capture-pane", "-p", "-J", "-S", "-").rstrip()

    def type(self, answer):
        self.tmux("send-keys", "-l", answer)
        self.tmux("send-keys", "Enter")

    def pane(self, variable):
        return self.tmux("display-message", "-p", "#{%s}" % variable).strip()

    def wait_for(self, what, condition):
        deadline = time.monotonic() + WAIT
        while True:
            text = self.text()
            if condition(text):
                return text
            if time.monotonic() > deadline:
                raise Failure("waited %d s for %s; the screen shows:\n%s"
                              % (WAIT, what, text))
            time.sleep(POLL)


def normalized(line):
    return re.sub(r"\s+", " ", line.strip())


def check(condition, message, text):
    if not condition:
        raise Failure("%s; the screen shows:\n%s" % (message, text))


def run_session(program):
    with tempfile.TemporaryDirectory(prefix="student-records-tty-") as where:
        terminal = Terminal(where, "luit -encoding GBK -- %s"
                            % shlex.quote(program))
        try:
            questions = [question for question, _ in SESSION[1:]] + [None]
            seen = 0
            for (question, answer), following in zip(SESSION, questions):
                # A new copy of the question, with the cursor behind it.
                text = terminal.wait_for(
                    "%r before typing %r" % (question, answer),
                    lambda t: t.count(question) > seen
                    and t.endswith(question))
                # Counted before the answer can bring the next question.
                seen = text.count(following) if following else 0
                terminal.type(answer)
            # luit gives no exit status of the program's own; that the run
            # ends after quit is all the pane can tell.
            terminal.wait_for("the program to end",
                              lambda _: terminal.pane("pane_dead") == "1")
            text = terminal.text()
        finally:
            terminal.close()

    lines = [normalized(line) for line in text.splitlines()]
    for line in BANNER_LINES + (TIP, HEADER):
        check(line in lines, "no line %r" % line, text)
    # Once at the end of creat and once for show: each row follows the
    # first rule, which has no line end, and the prompt the closing rule.
    check(text.count(RULE + ROW) == 2, "the row is not shown twice", text)
    check(text.count(RULE + PROMPT) == 2, "no prompt behind the table", text)
    check(PROMPT + "quit\n" + FAREWELL in text, "no farewell after quit", text)


def main():
    program = os.environ.get("STUDENT_RECORDS", "")
    if not sys.platform.startswith("linux"):
        print("skipped: a Linux terminal test")
        return SKIPPED
    missing = [tool for tool in ("tmux", "luit") if not shutil.which(tool)]
    if missing or not program:
        print("skipped: %s" % (", ".join(missing) + " missing" if missing
                               else "STUDENT_RECORDS is not set"))
        return SKIPPED
    try:
        run_session(program)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    print("ok: the session showed its prompts, banner and table on the "
          "terminal")
    return 0


if __name__ == "__main__":
    sys.exit(main())
