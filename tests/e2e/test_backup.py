"""The backup command: students.csv written, read back in a later run, files
made elsewhere, damaged files, and the ways writing it can fail."""

import csv
import io
import os
import resource
import signal
import subprocess
import unittest

import test_saved

from harness import (BACKUP_QUESTION, EMPTY_LIST, FAREWELL, NOT_A_NUMBER,
                     PROMPT, WINDOWS, Record, SessionTest, banner, build_date,
                     command, creat_input, creat_output, gbk, row, run, table)

NAME = "students.csv"
HEADER = "学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩"
CANNOT_OPEN = "文件无法打开.\n"
WRITE_FAILED = "文件写入失败,原有备份未改动.\n"
CONFIRM = ("是否用备份替换当前数据库?[温馨提示]原有数据将会全部消失\n"
           "输入1确定,输入0取消\n" + PROMPT)
CONFIRM_WRONG = "您的输入有误,请重新输入.\n"
CANCELLED = "已经取消.\n"
POSIX_ONLY = unittest.skipIf(WINDOWS, "a POSIX file system matter")

# Texts with a comma and quotes, and scores whose shortest form is an
# exponent, a negative zero, a subnormal, an integer a float cannot hold.
RECORDS = [
    Record(1, "a,b", 20, "M", "2000-01-01", "Road", "123", "88.5"),
    Record(2, 'say"hi"', 19, "女", "2001-05-06", "人民路", "138", "1e39"),
    Record(-3, '"', -1, "M", "May1999", "x", "-", "-0"),
    Record(4, "欧阳小明", 0, "F", "1", "2", "3", "1e-45"),
    Record(2147483647, "Li", 7, "M", "b", "a", "p", "0.1"),
    Record(6, "Wang", 8, "F", "b", "a", "p", "16777217"),
    Record(7, "Zhao", 9, "M", "b", "a", "p", "123456789"),
    Record(8, "Qian", 10, "F", "b", "a", "p", "-1e39"),
]
SHOWN_SCORES = ["88.5", "1.#INF", "0", "1.4013e-045", "0.1",
                "1.67772e+007", "1.23457e+008", "-1.#INF"]
ROWS = [r.but(score=s).row() for r, s in zip(RECORDS, SHOWN_SCORES)]
FILE_OF_RECORDS = (
    HEADER + "\r\n"
    '1,"a,b",20,M,2000-01-01,Road,123,88.5\r\n'
    '2,"say""hi""",19,女,2001-05-06,人民路,138,inf\r\n'
    '-3,"""",-1,M,May1999,x,-,-0\r\n'
    "4,欧阳小明,0,F,1,2,3,1e-45\r\n"
    "2147483647,Li,7,M,b,a,p,0.1\r\n"
    "6,Wang,8,F,b,a,p,16777216\r\n"
    "7,Zhao,9,M,b,a,p,123456792\r\n"
    "8,Qian,10,F,b,a,p,-inf\r\n").encode("gbk")

A = Record(1, "Li", 20, "M", "2000-01-01", "Road", "123", "88.5")
B = Record(2, "Wang", 19, "F", "2001-02-03", "Lane", "456", "60")


def data_path(directory):
    """The path the success line names; under wine the root is Z:."""
    return ("Z:" if WINDOWS else "") + os.path.realpath(directory) + "/" + NAME


def backed_up(directory):
    return "备份成功.备份文件位于" + data_path(directory) + "\n"


def restored(rows):
    """What a restore of records with these rows writes, after any
    question."""
    return ("恢复成功,共%d条记录.\n" % len(rows)
            + (table(*rows) if rows else EMPTY_LIST))


def damaged(line, what, why):
    """The fault line and the line that says why."""
    return "备份文件第%d行的%s有误,没有恢复任何记录.\n%s\n" % (line, what, why)


SPREADSHEETS = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "spreadsheets")


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("gbk"))


class BackupTest(SessionTest):
    def assert_only(self, directory, contents):
        """`directory` holds exactly these files with these bytes."""
        self.assertEqual(sorted(os.listdir(directory)), sorted(contents))
        for name, data in contents.items():
            self.assertEqual(read_file(os.path.join(directory, name)), data,
                             name)

    def restore_session(self, outcome, records=(), answers=""):
        """Input and expected output of a restore into a list made of
        `records`, with `answers` to the question; `outcome` is what follows
        the backup question."""
        typed = creat_input(records) if records else ""
        written = creat_output(records) + PROMPT if records else ""
        return (typed + "backup\n2\n" + answers,
                written + BACKUP_QUESTION + outcome + PROMPT)

    def check_restore(self, directory, outcome, shown, records=(),
                      answers=""):
        """Runs the restore in `directory`, then show, which must write
        `shown`, and checks the whole output."""
        typed, written = self.restore_session(outcome, records, answers)
        self.session(typed + "show\nquit\n",
                     written + shown + PROMPT + FAREWELL, cwd=directory)


class BackUpAndRestoreTest(BackupTest):
    def test_backup_then_restore_in_a_later_run(self):
        directory = self.temp_dir()
        self.session(creat_input(RECORDS) + "backup\n1\nquit\n",
                     creat_output(RECORDS, ROWS) + PROMPT + BACKUP_QUESTION
                     + backed_up(directory) + PROMPT + FAREWELL,
                     cwd=directory)
        self.assert_only(directory, {NAME: FILE_OF_RECORDS})
        # Every run starts with an empty list: no question before the
        # restore, and the same records afterwards, shown as they were.
        self.check_restore(directory, restored(ROWS), table(*ROWS))
        self.assert_only(directory, {NAME: FILE_OF_RECORDS})

    def test_a_second_backup_replaces_the_first_whole(self):
        directory = self.temp_dir()
        self.session(creat_input([A, B]) + "backup 1 del 2 backup 1 quit\n",
                     creat_output([A, B]) + PROMPT + BACKUP_QUESTION
                     + backed_up(directory) + PROMPT + "需要删除哪个学号->"
                     + PROMPT + BACKUP_QUESTION + backed_up(directory)
                     + PROMPT + FAREWELL, cwd=directory)
        self.assert_only(directory, {NAME: (
            HEADER + "\r\n1,Li,20,M,2000-01-01,Road,123,88.5\r\n"
        ).encode("gbk")})

    @POSIX_ONLY
    def test_a_backup_keeps_the_mode_of_the_old_file(self):
        # Set-ID bits included, which writing as a normal user would clear;
        # whole, or in place for a file with a second link.
        for mode in (0o640, 0o4755, 0o2770, 0o6700):
            for linked in (False, True):
                with self.subTest(mode=oct(mode), second_link=linked):
                    self.check_mode_kept(mode, linked)

    def check_mode_kept(self, mode, linked):
        directory = self.temp_dir()
        path = os.path.join(directory, NAME)
        write_file(path, "a good backup")
        if linked:
            os.link(path, os.path.join(directory, "other.csv"))
        os.chmod(path, mode)
        self.session(creat_input([A]) + "backup\n1\nquit\n",
                     creat_output([A]) + PROMPT + BACKUP_QUESTION
                     + backed_up(directory) + PROMPT + FAREWELL,
                     cwd=directory)
        self.assertEqual(os.stat(path).st_mode & 0o7777, mode)
        self.assertEqual(read_file(path), (
            HEADER + "\r\n1,Li,20,M,2000-01-01,Road,123,88.5\r\n"
        ).encode("gbk"))

    def test_empty_list_and_other_answers_touch_no_file(self):
        for records, answer, outcome in (([], "1", EMPTY_LIST),
                                         ([A], "0", ""), ([A], "3", ""),
                                         ([A], "x 0", NOT_A_NUMBER)):
            with self.subTest(records=len(records), answer=answer):
                directory = self.temp_dir()
                write_file(os.path.join(directory, NAME), "a good backup")
                typed = creat_input(records) if records else ""
                written = creat_output(records) + PROMPT if records else ""
                self.session(typed + "backup\n%s\nquit\n" % answer,
                             written + BACKUP_QUESTION + outcome + PROMPT
                             + FAREWELL, cwd=directory)
                self.assert_only(directory, {NAME: b"a good backup"})

    def test_a_file_from_a_spreadsheet(self):
        # LF line ends, quoted fields (numbers too), empty lines, blanks kept
        # inside texts, and no line end after the last line.
        directory = self.temp_dir()
        write_file(os.path.join(directory, NAME), (
            HEADER + "\n"
            '"1","Li, Ming","20","M","2000-01-01","Road 9","123","88.50"\n'
            "\n"
            '+02,王芳,019,女,"2001-05-06",人民路,"138 0013",1E2\n'
            '-0,"""Q""",0,F,,,,.5').encode("gbk"))
        rows = [row(1, "Li, Ming", 20, "M", "2000-01-01", "Road 9", "123",
                    "88.5"),
                row(2, "王芳", 19, "女", "2001-05-06", "人民路", "138 0013",
                    "100"),
                row(0, '"Q"', 0, "F", "", "", "", "0.5")]
        self.check_restore(directory, restored(rows), table(*rows))

    def test_a_file_of_no_records(self):
        directory = self.temp_dir()
        write_file(os.path.join(directory, NAME), HEADER + "\r\n")
        self.check_restore(directory, restored([]), EMPTY_LIST)

    def test_restore_into_a_list_in_use(self):
        directory = self.temp_dir()
        write_file(os.path.join(directory, NAME), FILE_OF_RECORDS)
        cases = [
            ("0\n", CANCELLED, table(A.row(), B.row())),
            ("5\n1\n", CONFIRM_WRONG + restored(ROWS), table(*ROWS)),
            ("x\n-1\n0\n", NOT_A_NUMBER + CONFIRM_WRONG + CANCELLED,
             table(A.row(), B.row())),
        ]
        for answers, outcome, shown in cases:
            with self.subTest(answers=answers):
                self.check_restore(directory, CONFIRM + outcome, shown,
                                   records=[A, B], answers=answers)

    def test_input_ending_at_the_question_changes_nothing(self):
        directory = self.temp_dir()
        write_file(os.path.join(directory, NAME), FILE_OF_RECORDS)
        typed, written = self.restore_session(CONFIRM, records=[A])
        self.session(typed, written[:-len(PROMPT)], status=1, cwd=directory)


class SpreadsheetFileTest(BackupTest):
    """Files that LibreOffice Calc, Gnumeric and Python's csv module saved
    from one class list (spreadsheets/make-files): quoted headers, blank
    rows, trailing empty columns, UTF-8 with and without the byte-order
    mark, LF or CR LF. Each restores the records of the sheet's GBK form,
    as the teacher sees them in the spreadsheet."""

    REFERENCE = "libreoffice-gbk.csv"

    def sheet_rows(self):
        """The records of the reference file, as Python's csv module reads
        it: every row but the header and the empty ones."""
        with open(os.path.join(SPREADSHEETS, self.REFERENCE), "rb") as f:
            text = f.read().decode("gbk")
        rows = list(csv.reader(io.StringIO(text, newline="")))
        self.assertEqual(rows[0], HEADER.split(","))
        return [r for r in rows[1:] if any(r)]

    def test_every_way_of_saving_restores_the_same_records(self):
        students = self.sheet_rows()
        self.assertEqual(len(students), 7)
        rows = [row(*s) for s in students]
        # Then backed up again: the program's own GBK form of the records.
        written = (HEADER + "\r\n" + "".join(
            ",".join('"%s"' % f.replace('"', '""') if set(f) & {",", '"'}
                     else f for f in s) + "\r\n"
            for s in students)).encode("gbk")
        names = sorted(n for n in os.listdir(SPREADSHEETS)
                       if n.endswith((".csv", ".txt")))
        self.assertGreaterEqual(len(names), 21)
        for name in names:
            with self.subTest(file=name):
                directory = self.temp_dir()
                with open(os.path.join(SPREADSHEETS, name), "rb") as f:
                    write_file(os.path.join(directory, NAME), f.read())
                typed, shown = self.restore_session(restored(rows))
                self.session(typed + "show\nbackup\n1\nquit\n",
                             shown + table(*rows) + PROMPT + BACKUP_QUESTION
                             + backed_up(directory) + PROMPT + FAREWELL,
                             cwd=directory)
                self.assert_only(directory, {NAME: written})

    def test_every_gbk_character_comes_back_from_utf8(self):
        # Each of the 21,791 two-byte codes that Python's gbk codec knows,
        # and 0x80 for the euro sign, in the texts of a UTF-8 file: the
        # backup after the restore holds every code again.
        codes = []
        for lead in range(0x81, 0xFF):
            for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFF)):
                try:
                    bytes([lead, trail]).decode("gbk")
                except UnicodeDecodeError:
                    continue
                codes.append(bytes([lead, trail]))
        self.assertEqual(len(codes), 21791)
        codes.append(b"\x80")
        # 24 characters, 48 bytes of GBK, in each of four texts a record.
        chunks = [codes[i:i + 24] for i in range(0, len(codes), 24)]
        chunks += [[]] * (-len(chunks) % 4)

        def gbk_text(chunk):
            return b"".join(chunk)

        def utf8_text(chunk):
            return "".join("€" if c == b"\x80" else c.decode("gbk")
                           for c in chunk).encode("utf-8")

        def data_file(header, text):
            lines = [header]
            for n in range(len(chunks) // 4):
                name, birthday, address, phone = (
                    text(c) for c in chunks[4 * n:4 * n + 4])
                lines.append(b"%d,%s,20,M,%s,%s,%s,1" % (
                    n + 1, name, birthday, address, phone))
            return b"".join(line + b"\r\n" for line in lines)

        directory = self.temp_dir()
        write_file(os.path.join(directory, NAME),
                   data_file(HEADER.encode("utf-8"), utf8_text))
        result = run("backup\n2\nbackup\n1\nquit\n", cwd=directory)
        self.assertEqual(result.status, 0)
        self.assertIn(gbk("恢复成功,共%d条记录.\n" % (len(chunks) // 4)),
                      result.stdout)
        self.assertEqual(read_file(os.path.join(directory, NAME)),
                         data_file(HEADER.encode("gbk"), gbk_text))


class DamagedFileTest(BackupTest):
    GOOD = "1,Li,20,M,2000-01-01,Road,123,88.5\r\n"

    def test_each_fault_is_named_with_its_cause_and_nothing_restored(self):
        h = HEADER + "\r\n"
        u = (HEADER + "\r\n").encode("utf-8")
        header = "第1行应为:" + HEADER
        quoting = "引号有误."
        open_quote = "引号没有结束,单元格内不能换行."
        integer = "应为整数."
        number = "应为数字."
        cases = [
            ("", damaged(1, "表头", header)),
            (b"\xef\xbb\xbf" + (h + self.GOOD).encode("gbk"),
             damaged(1, "表头", header)),
            ("学生名单\r\n" + h + self.GOOD, damaged(1, "表头", header)),
            (HEADER + ",备注\r\n", damaged(1, "表头", header)),
            (h + self.GOOD + "\r\n1,Li,20\r\n",
             damaged(4, "项数", "应为8项,该行有3项.")),
            (h + self.GOOD + ",,,,,,,,x\n",
             damaged(3, "项数", "应为8项,该行有9项.")),
            (h + "1,A,1,M,b,a,p,1,,x,,\r\n",
             damaged(2, "项数", "应为8项,该行有10项.")),
            (h + "1,Li,20,M,b,a,p,1,\"x\r\n", damaged(2, "项数", open_quote)),
            # A cell with a line break (Alt+Enter), in any form.
            (h + '1,Li,20,M,b,"Road\r\n9",p,1\r\n',
             damaged(2, "住址", open_quote)),
            ((HEADER.replace(",", "\t") + "\r\n"
              + '1\tLi\t20\tM\tb\t"Road\n9"\tp\t1\r\n').encode("utf-16"),
             damaged(2, "住址", open_quote)),
            # UTF-16: a surrogate without its pair.
            (b"\xff\xfe" + (h + "1,Li,20,M,").encode("utf-16-le")
             + b"\x00\xd8" + ",a,p,1\r\n".encode("utf-16-le"),
             damaged(2, "出生年月", "不是有效的UTF-16编码.")),
            (h + "x,Li,20,M,b,a,p,1\r\n", damaged(2, "学号", integer)),
            (h + "2147483648,Li,20,M,b,a,p,1\r\n",
             damaged(2, "学号", "超出范围,应在-2147483648到2147483647之间.")),
            (h + "1,%s,20,M,b,a,p,1\r\n" % ("名" * 26),
             damaged(2, "姓名", "最多51个字节,该项有52个字节.")),
            (h + '1,"Li"x,20,M,b,a,p,1\r\n', damaged(2, "姓名", quoting)),
            (h + "1,Li,2 0,M,b,a,p,1\r\n", damaged(2, "年龄", integer)),
            (h + "1,Li,20,%s,b,a,p,1\r\n" % ("s" * 10),
             damaged(2, "性别", "最多9个字节,该项有10个字节.")),
            (h + "1,Li,20,M,\"b\0\",a,p,1\r\n",
             damaged(2, "出生年月", "含有零字节.")),
            (h + "1,Li,20,M,b,%s,p,1\r\n" % ("a" * 50),
             damaged(2, "住址", "最多49个字节,该项有50个字节.")),
            (h + '1,Li,20,M,b,a,p"1,1\r\n', damaged(2, "电话号码", quoting)),
            (h + self.GOOD + self.GOOD + "1,Li,20,M,b,a,p,+inf",
             damaged(4, "成绩", number)),
            (h + "1,Li,x,M,b,a,p,y\r\n", damaged(2, "年龄", integer)),
            # A UTF-8 file: 25 characters of an address are 50 bytes of GBK.
            (u + ("1,Li,20,M,b,%s,p,1\r\n" % ("路" * 25)).encode("utf-8"),
             damaged(2, "住址", "最多49个字节,该项有50个字节.")),
            (u + b"1,Li,20,M,\xe5\xad,a,p,1\r\n",
             damaged(2, "出生年月", "不是有效的UTF-8编码.")),
            (b"\xef\xbb\xbf" + u + "1,Li😀,20,M,b,a,p,1\r\n".encode("utf-8"),
             damaged(2, "姓名", "含有GBK编码中没有的字符.")),
            (u + "1,Li,20,M,b,a,p,８８\r\n".encode("utf-8"),
             damaged(2, "成绩", number)),
        ]
        for content, message in cases:
            for records in ([], [A]):
                with self.subTest(content=content, records=len(records)):
                    directory = self.temp_dir()
                    write_file(os.path.join(directory, NAME), content)
                    shown = table(A.row()) if records else EMPTY_LIST
                    # The fault is told before any question is put.
                    self.check_restore(directory, message, shown,
                                       records=records)

    def test_no_file_to_read(self):
        cases = [("missing", None), ("directory", os.mkdir)]
        if not WINDOWS:
            cases.append(("fifo", os.mkfifo))
        for kind, make in cases:
            with self.subTest(kind=kind):
                directory = self.temp_dir()
                if make:
                    make(os.path.join(directory, NAME))
                self.check_restore(directory, CANNOT_OPEN, table(A.row()),
                                   records=[A])


class WriteFailureTest(BackupTest):
    def backup_fails(self, directory, records, outcome, **run_args):
        self.session(creat_input(records) + "backup\n1\nquit\n",
                     creat_output(records) + PROMPT + BACKUP_QUESTION
                     + outcome + PROMPT + FAREWELL, cwd=directory,
                     **run_args)

    def test_a_directory_named_students_csv(self):
        directory = self.temp_dir()
        os.mkdir(os.path.join(directory, NAME))
        self.backup_fails(directory, [A], CANNOT_OPEN)
        self.assertEqual(os.listdir(directory), [NAME])
        self.assertEqual(os.listdir(os.path.join(directory, NAME)), [])

    def test_a_path_longer_than_259_bytes(self):
        # Exactly 260 bytes: wine starts a program whose directory is much
        # longer than Windows allows in another directory instead.
        directory = os.path.realpath(self.temp_dir())
        missing = 260 - len(data_path(directory))
        while missing > 0:
            # Each level adds a separator and a name of 1 to 100 bytes.
            size = min(100, missing - 1)
            if missing - (size + 1) == 1:
                size -= 1
            directory = os.path.join(directory, "d" * size)
            missing -= size + 1
        os.makedirs(directory)
        self.assertEqual(len(data_path(directory)), 260)
        for answer in ("1", "2"):
            with self.subTest(answer=answer):
                self.session(creat_input([A]) + "backup\n%s\nquit\n" % answer,
                             creat_output([A]) + PROMPT + BACKUP_QUESTION
                             + CANNOT_OPEN + PROMPT + FAREWELL, cwd=directory)
                self.assert_only(directory, {})

    @POSIX_ONLY
    def test_places_without_the_right_to_write(self):
        for case, file_mode, directory_mode in (
                ("read-only directory", None, 0o555),
                ("read-only file", 0o444, 0o755)):
            with self.subTest(case=case):
                directory = self.temp_dir()
                path = os.path.join(directory, NAME)
                contents = {}
                if file_mode is not None:
                    write_file(path, FILE_OF_RECORDS)
                    contents[NAME] = FILE_OF_RECORDS
                run_args = self.unprivileged(
                    directory, *([path] if file_mode is not None else []))
                if file_mode is not None:
                    os.chmod(path, file_mode)
                os.chmod(directory, directory_mode)
                self.addCleanup(os.chmod, directory, 0o755)
                try:
                    self.backup_fails(directory, [A], CANNOT_OPEN,
                                      **run_args)
                except PermissionError as error:
                    self.skip_unprivileged("cannot run as nobody: %s"
                                           % error)
                self.assert_only(directory, contents)

    @POSIX_ONLY
    def test_write_failing_part_way_keeps_the_earlier_backup(self):
        limit = 4096
        big = [Record(n, "N" * 51, 20, "S" * 9, "b" * 49, "a" * 49, "p" * 49,
                      "75") for n in range(1, 41)]
        directory = self.temp_dir()
        write_file(os.path.join(directory, NAME), FILE_OF_RECORDS)

        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

        self.backup_fails(directory, big, WRITE_FAILED,
                          preexec_fn=limit_file_size, restore_signals=False)
        self.assert_only(directory, {NAME: FILE_OF_RECORDS})


@POSIX_ONLY
class NoRegularFileTest(BackupTest):
    def test_what_is_no_regular_file_is_never_opened(self):
        # Opening a device is the device's own act, and opening a FIFO wakes
        # its writer: the restore looks first, and opens neither.
        test_saved.check_strace()
        for kind in ("fifo", "device"):
            with self.subTest(kind=kind):
                directory = self.temp_dir()
                path = os.path.join(directory, NAME)
                if kind == "fifo":
                    os.mkfifo(path)
                else:
                    os.symlink(os.devnull, path)
                log = os.path.join(self.temp_dir(), "trace")
                proc = subprocess.run(
                    ["strace", "-qq", "-o", log, "-e", "trace=open,openat",
                     "--", *command()],
                    input=b"backup\n2\nquit\n", stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE, cwd=directory,
                    timeout=test_saved.TIMEOUT,
                    env=test_saved.traced_environment())
                date = build_date(proc.stdout)
                self.assertIsNotNone(date, proc.stdout)
                self.assertEqual(proc.stdout, gbk(
                    banner(date) + BACKUP_QUESTION + CANNOT_OPEN + PROMPT
                    + FAREWELL))
                with open(log) as f:
                    self.assertEqual([line for line in f if NAME in line], [])


if __name__ == "__main__":
    unittest.main()
