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
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tmux_pane import Failure, Pane, check  # noqa: E402

SKIPPED = 77
# Seconds to wait for one screen; the whole session needs a few.
WAIT = 15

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


def normalized(line):
    return re.sub(r"\s+", " ", line.strip())


def run_session(program):
    with tempfile.TemporaryDirectory(prefix="student-records-tty-") as where:
        pane = Pane(where, "luit -encoding GBK -- %s" % shlex.quote(program),
                    wait=WAIT)
        try:
            pane.converse(SESSION)
            # luit gives no exit status of the program's own; that the run
            # ends after quit is all the pane can tell.
            pane.wait_for("the program to end",
                          lambda _: pane.variable("pane_dead") == "1")
            text = pane.text()
        finally:
            pane.close()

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
