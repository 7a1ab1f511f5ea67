"""Runs the real student_records binary on given input bytes.

Expected texts are written here as they read (UTF-8 source, '\\n' for a line
end) and turned into what the program must write: GBK bytes with CR LF.
The program to run comes from the environment, set by CTest:
STUDENT_RECORDS (the binary) and STUDENT_RECORDS_EMULATOR (empty, or the
command that runs a Windows binary under wine).
"""

import os
import re
import select
import subprocess
import tempfile
import time
import unittest

PROGRAM = os.environ.get("STUDENT_RECORDS", "")
EMULATOR = os.environ.get("STUDENT_RECORDS_EMULATOR", "")
SANITIZED = os.environ.get("STUDENT_RECORDS_SANITIZED", "0") == "1"
WINDOWS = os.environ.get("STUDENT_RECORDS_WINDOWS", "0") == "1"

# Seconds a run may take; under wine a start alone can take a few.
TIMEOUT = 120 if EMULATOR else 30


# The start of the reason of a skip for what this machine lacks (as opposed
# to a case that does not apply to the build); run_cases.py then reports
# the module as skipped.
UNSUPPORTED = "not supported here: "


def unsupported(reason):
    """Skips the running test or subtest for something this machine lacks."""
    raise unittest.SkipTest(UNSUPPORTED + reason)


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


# The start of the reason of a case skipped because the tests run without
# the privilege it needs (root, to mount or to act as another user).
PRIVILEGE_SKIP = "needs privilege this run lacks: "
# The user nobody, as whom root runs the program where file permissions
# must apply to it.
NOBODY = 65534


def needs_privilege(test):
    """Marks a case that needs root: CTest runs it in a test of its own,
    which counts as skipped where the case cannot run (run_cases.py)."""
    test.needs_privilege = True
    return test


class Result:
    def __init__(self, stdout, stderr, status):
        self.stdout = stdout
        self.stderr = stderr
        self.status = status


# Under wine, about one start in a few hundred, with many tests starting at
# once, ends with status 1 and no byte on either stream: the program never
# ran, since the first thing it does is write the banner. Such a start is
# tried again; every other outcome counts as it is.
WINE_START_TRIES = 3


def run(input_text, cwd=None, timeout=None, **popen_args):
    """Runs one session. `input_text` is a str (typed as GBK) or bytes."""
    for _ in range(WINE_START_TRIES if EMULATOR else 1):
        proc = subprocess.run(
            command(),
            input=typed(input_text),
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            cwd=cwd,
            timeout=timeout or TIMEOUT,
            **popen_args,
        )
        if proc.stdout or proc.stderr or proc.returncode == 0:
            break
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

    def session(self, input_text, expected_after_banner, status=0, cwd=None,
                **run_args):
        """Runs a session and compares the whole output: the banner, then
        `expected_after_banner` (a str in the program's own text form).
        `run_args` go to subprocess.run (preexec_fn, for instance)."""
        result = run(input_text, cwd=cwd, **run_args)
        date = build_date(result.stdout)
        self.assertIsNotNone(
            date, "no well-formed build date in the banner; status %r, "
            "output %r, errors %r" % (result.status, result.stdout[:200],
                                      result.stderr[-2000:]))
        expected = gbk(banner(date) + expected_after_banner)
        self.assertEqual(
            readable(result.stdout), readable(expected),
            "input: %r" % (input_text,))
        self.assertEqual(result.stdout, expected)
        self.assertEqual(result.status, status, result.stderr)
        return result

    def skip_unprivileged(self, reason):
        """Skips a case that cannot run without a privilege, and says so."""
        self.skipTest(PRIVILEGE_SKIP + reason)

    def unprivileged(self, *paths):
        """Run arguments under which file permissions apply to the program:
        as root the program runs as nobody, who is given `paths`."""
        if os.geteuid() != 0:
            return {}
        for path in paths:
            os.chown(path, NOBODY, NOBODY)

        def drop_privileges():
            os.setgroups([])
            os.setgid(NOBODY)
            os.setuid(NOBODY)

        return {"preexec_fn": drop_privileges}

    def temp_dir(self):
        """A fresh working directory, removed after the test."""
        holder = tempfile.TemporaryDirectory(prefix="student-records-")
        self.addCleanup(holder.cleanup)
        return holder.name


def read_until(proc, end):
    """Reads the program's output until it ends with `end`; fails if the
    output ends first, or if `end` does not come within TIMEOUT."""
    output = b""
    deadline = time.monotonic() + TIMEOUT
    while not output.endswith(end):
        left = deadline - time.monotonic()
        ready, _, _ = select.select([proc.stdout], [], [], max(0, left))
        if not ready:
            raise AssertionError("no %r in time; got %r" % (end, output))
        chunk = os.read(proc.stdout.fileno(), 4096)
        if not chunk:
            raise AssertionError("output ended before %r: %r" % (end, output))
        output += chunk
    return output


def readable(data):
    """Output bytes shown as text, for failure messages that can be read."""
    return data.decode("gbk", errors="backslashreplace")


# The record table, in the console form: its rules have no line end, so the
# first row follows the first rule and what comes next follows the last.
TABLE_HEADER = "学号\t姓名\t年龄\t性别\t出生年月    住址        号码\t       成绩\n"
RULE = "-" * 80
EMPTY_LIST = "内容为空!\n"


def _fill(text, width):
    """`text` with blanks on the right up to `width` bytes, counted in GBK."""
    return text + " " * max(0, width - len(text.encode("gbk")))


def row(number, name, age, sex, birthday, address, phone, score):
    """One row of the table with its line end. `score` is the score column's
    text as it must read, without its fill: the blanks on the left up to six
    characters are put here."""
    score = str(score)
    return (_fill(str(number), 8) + _fill(name, 8) + _fill(str(age), 8)
            + _fill(sex, 8) + _fill(birthday, 12) + _fill(address, 12)
            + _fill(phone, 12) + " " * max(0, 6 - len(score)) + score + "\n")


def table(*rows, file_form=False):
    """The table of the given rows; the file form has a line end after its
    first rule. Not for an empty list, which has no table."""
    first_rule = RULE + ("\n" if file_form else "")
    return TABLE_HEADER + first_rule + "".join(rows) + RULE


# The record entry form and the creat dialogue's own texts.
FORM_PROMPTS = (
    "学号->",
    "姓名->",
    "年龄->",
    "性别->",
    "出生年月[比如1994-11-11]->",
    "住址->",
    "电话号码 / 手机号码->",
    "成绩->",
)
CREATE_TITLE = "创建[学生管理系统]数据库\n"
ASK_NUMBER = "学号:编号为0退出\n学号->"
CREATE_CANCELLED = "已经取消创建数据库\n"
NOT_A_NUMBER = "输入有误,请输入数字->"


def too_long(limit):
    """The refusal of a text longer than the `limit` bytes its field holds."""
    return "输入过长,最多%d个字节,请重新输入->" % limit


# The other dialogues' texts: creat on a list, add and change on none,
# change, del and saved.
RECREATE_QUESTION = (
    "是否重新创建数据库?[温馨提示]重新创建数据库,原有数据将会全部消失\n"
    "输入1确定,输入0取消\n"
    + PROMPT)
RECREATE_WRONG = "您的输入有误,请重新输入.\n"
RECREATE_CANCELLED = "已经取消.\n"
RECREATING = "数据库重新创建.\n"
CREATE_HINT = '输入"creat"操作指令创建数据库->'
ADD_NEEDS_LIST = "请先创建数据库,再增加记录.\n" + CREATE_HINT
CHANGE_NEEDS_LIST = "请先创建数据库,再进行记录修改.\n" + CREATE_HINT
CHANGE_WHICH = "请输入要修改的编号->"
CHANGE_MISS = "并没有这个编号,请重新输入->"
CHANGE_FOUND = ("已找到该数据.\n您需要修改全部数据,还是部分数据?\n"
                "修改全部数据输入[1]  /  修改部分数据输入[2]->")
CHANGE_DONE = "数据更新成功.\n"
FIELD_MENU = ("需要修改,学号请输入[number].\n"
              "         姓名请输入[name].\n"
              "         年龄请输入[age].\n"
              "         性别请输入[sex].\n"
              "         出生年月请输入[birthday].\n"
              "         住址请输入[address]\n"
              "         电话号码  /  手机号码请输入[phone]\n"
              "         成绩请输入[score]\n"
              "请输入相关操作指令->")
FIELD_WRONG = "输入有误,请重新输入.\n"
NEW_VALUE = {
    "number": "请输入新的学号->",
    "name": "请输入新的姓名->",
    "age": "请输入新的年龄->",
    "sex": "请输入新的性别->",
    "birthday": "请输入新的出生日期->",
    "address": "请输入新的地址->",
    "phone": "请输入新的电话号码  /  手机号码->",
    "score": "请输入新的成绩->",
}
GO_ON = ("数据更新成功,还需要继续更新数据吗?[是,输入1 / 否,输入0]\n"
         "请输入相关操作指令->")
DELETE_WHICH = "需要删除哪个学号->"
DELETE_EMPTY = "数据库为空,请先创建数据库[提示:creat命令可以创建一个新的数据库]\n"
DELETE_MISS = "当前数据库并没有这个记录.\n"
SAVE_QUESTION = "请输入要保存的位置.输入1自动保存,输入0手动设置存储位置\n"
SEARCH_NEEDS_LIST = "请先创建数据库,再进行记录查询.\n" + CREATE_HINT
# The change dialogue's field menu under another first line.
SEARCH_MENU = ("需要查询,学号请输入[number].\n"
               + FIELD_MENU[FIELD_MENU.index("\n") + 1:])
SEARCH_VALUE = {
    "number": "请输入要查询的学号->",
    "name": "请输入要查询的姓名->",
    "age": "请输入要查询的年龄->",
    "sex": "请输入要查询的性别->",
    "birthday": "请输入要查询的出生日期->",
    "address": "请输入要查询的地址->",
    "phone": "请输入要查询的电话号码  /  手机号码->",
    "score": "请输入要查询的成绩->",
}
BACKUP_QUESTION = ("输入1备份数据库,输入2从备份恢复数据库,输入0取消\n"
                   "请输入相关操作指令->")


def form(first_step=1):
    """The entry form's prompts from `first_step` (1 to 8) to the last."""
    return "".join(FORM_PROMPTS[first_step - 1:])


class Record(tuple):
    """A record as typed: eight answers, in the order of the entry form.
    Its row takes the typed texts as they are listed, so the number, the age
    and the score must be typed the way the table writes them (or replaced,
    e.g. `record.but(score="1.5e+006").row()`)."""

    FIELDS = ("number", "name", "age", "sex", "birthday", "address", "phone",
              "score")

    def __new__(cls, number, name, age, sex, birthday, address, phone, score):
        return super().__new__(cls, tuple(str(v) for v in (
            number, name, age, sex, birthday, address, phone, score)))

    def but(self, **changes):
        """A copy with some fields replaced."""
        values = dict(zip(self.FIELDS, self))
        for field, value in changes.items():
            if field not in values:
                raise KeyError(field)
            values[field] = value
        return Record(**values)

    def answers(self, first_step=1, separator=" "):
        """The answers from `first_step` on, on one line."""
        return separator.join(self[first_step - 1:]) + "\n"

    def row(self):
        return row(*self)


def creat_input(records):
    """The creat command on an empty list, typing `records` and then 0."""
    return "creat\n" + "".join(r.answers() for r in records) + "0\n"


def creat_output(records, rows=None):
    """What the creat command on an empty list writes for creat_input: the
    table of the records (of `rows` when given), or the cancel line when
    there are none."""
    asked = CREATE_TITLE + ASK_NUMBER + (form(2) + ASK_NUMBER) * len(records)
    if not records:
        return asked + CREATE_CANCELLED
    return asked + table(*(rows or [r.row() for r in records]))
