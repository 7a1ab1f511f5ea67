"""Runs the real student_records binary on given input bytes.

Expected texts are written here as they read (UTF-8 source, '\\n' for a line
end) and turned into what the program must write: GBK bytes with CR LF.
The program to run comes from the environment, set by CTest:
STUDENT_RECORDS (the binary) and STUDENT_RECORDS_EMULATOR (empty, or the
command that runs a Windows binary under wine).
"""

import os
import re
import subprocess
import tempfile
import unittest

PROGRAM = os.environ.get("STUDENT_RECORDS", "")
EMULATOR = os.environ.get("STUDENT_RECORDS_EMULATOR", "")
SANITIZED = os.environ.get("STUDENT_RECORDS_SANITIZED", "0") == "1"
WINDOWS = os.environ.get("STUDENT_RECORDS_WINDOWS", "0") == "1"

# Seconds a run may take; under wine a start alone can take a few.
TIMEOUT = 120 if EMULATOR else 30


def command():
    """The argument list that starts the program."""
    if not PROGRAM:
        raise unittest.SkipTest("STUDENT_RECORDS is not set")
    return ([EMULATOR] if EMULATOR else []) + [PROGRAM]


def gbk(text):
    """A text as the program writes it: GBK bytes, each line end CR LF."""
    return text.replace("\n", "\r\n").encode("gbk")


def typed(text):
    """What a user types, as GBK bytes (line ends stay as typed)."""
    return text.encode("gbk") if isinstance(text, str) else text


class Result:
    def __init__(self, stdout, stderr, status):
        self.stdout = stdout
        self.stderr = stderr
        self.status = status


def run(input_text, cwd=None, timeout=None, **popen_args):
    """Runs one session. `input_text` is a str (typed as GBK) or bytes."""
    proc = subprocess.run(
        command(),
        input=typed(input_text),
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        cwd=cwd,
        timeout=timeout or TIMEOUT,
        **popen_args,
    )
    return Result(proc.stdout, proc.stderr, proc.returncode)


# The screens, as the program writes them. The build date in the banner is
# read from the output itself and checked for its form.
FRAME = "\t\t*******************************************\n"
DATE_LINE = "\t\t*\t\t 时间:{date}\t  *\n"
HELP_TEMPLATE = (
    FRAME
    + "\t\t*学\t生\t信\t息\t管\t理*\n"
    + FRAME
    + "\t\t*\t\t 作者:Zetur\t\t  *\n"
    + DATE_LINE
    + FRAME
    + "\t\t*\t\t 帮助[help]\t\t  *\n"
    + "\t\t*[creat]\t 创建数据库\t\t  *\n"
    + "\t\t*[add]\t\t 增加记录\t\t  *\n"
    + "\t\t*[change]\t 修改记录\t\t  *\n"
    + "\t\t*[del]\t\t 删除记录\t\t  *\n"
    + "\t\t*[search]\t 查询记录\t\t  *\n"
    + "\t\t*[show]\t\t 显示记录\t\t  *\n"
    + "\t\t*[saved]\t保存数据库\t\t  *\n"
    + "\t\t*[backup]\t备份数据库\t\t  *\n"
    + "\t\t*[quit]\t\t   退出\t\t\t  *\n"
    + FRAME
)
TIP = '温馨提示:第一次进入"学生信息管理系统"请先创建数据库\n'
FIRST_PROMPT = "请输入操作指令.比如[creat] ->"
PROMPT = "请输入操作指令->"
UNKNOWN = "输入有误,请重新输入\n"
FAREWELL = "感谢使用o(∩_∩)o 哈哈\n"

_DATE = re.compile(
    rb"\t\t\*\t\t \xca\xb1\xbc\xe4:"  # 时间:
    rb"((?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
    rb"(?: [1-9]|[12][0-9]|3[01]) [0-9]{4})\t  \*\r\n"
)


def build_date(output):
    """The build date the banner shows, or None when it is missing or wrong."""
    match = _DATE.search(output)
    return match.group(1).decode("ascii") if match else None


def help_screen(date):
    return HELP_TEMPLATE.format(date=date)


def banner(date):
    return help_screen(date) + TIP + FIRST_PROMPT


class SessionTest(unittest.TestCase):
    """A test case with helpers to compare whole sessions byte for byte."""

    maxDiff = None

    def session(self, input_text, expected_after_banner, status=0, cwd=None):
        """Runs a session and compares the whole output: the banner, then
        `expected_after_banner` (a str in the program's own text form)."""
        result = run(input_text, cwd=cwd)
        date = build_date(result.stdout)
        self.assertIsNotNone(date, "no well-formed build date in the banner")
        expected = gbk(banner(date) + expected_after_banner)
        self.assertEqual(
            readable(result.stdout), readable(expected),
            "input: %r" % (input_text,))
        self.assertEqual(result.stdout, expected)
        self.assertEqual(result.status, status, result.stderr)
        return result

    def temp_dir(self):
        """A fresh working directory, removed after the test."""
        holder = tempfile.TemporaryDirectory(prefix="student-records-")
        self.addCleanup(holder.cleanup)
        return holder.name


def readable(data):
    """Output bytes shown as text, for failure messages that can be read."""
    return data.decode("gbk", errors="backslashreplace")
