"""Generates the benchmark's input sessions as GBK bytes.

Five sessions of N records each:
  create:  'creat' with N records and the closing 0, then show, saved
           (answered 1) and quit.
  add:     'creat' with one record and the closing 0, then N-1 'add'
           commands, each a full record, then show and quit.
  restore: 'backup' answered 2 and quit, in a working directory whose
           students.csv holds the N records (write_data_file); the restore
           lists the table of what it read.
  shows:   the restore, then 20 'show' commands and quit: a teacher
           looking through a class.
  restore_utf8: the restore, with students.csv as a spreadsheet saves it
           in UTF-8: the byte-order mark, then the same lines in UTF-8.
  restore_utf16: the restore, with students.csv as Excel's "Unicode Text":
           the byte-order mark, then the same lines in UTF-16
           little-endian, a tab between the fields.

Records vary in every field: student numbers of 8 and 10 digits, ASCII and
GBK names, both spellings of the sex, dates, addresses, 11-digit phone
numbers and scores from 0.00 to 100.00, always with two decimals. Each text
field cycles through its own pool; the pool sizes are pairwise coprime, so
the combination of fields repeats only after far more records than any
session holds. The score is not taken from a pool: record i gets one of the
10,001 values 0.00 to 100.00 by a fixed scramble of i, so a session of N
records holds about min(N, 10,001) distinct scores, spread evenly.

Usage: python3 sessions.py create|add|restore|shows|restore_utf8|restore_utf16
           N OUTPUT_FILE
       python3 sessions.py data|data_utf8|data_utf16 N STUDENTS_CSV
"""

import random
import sys

SESSIONS = ("create", "add", "restore", "shows", "restore_utf8",
            "restore_utf16")
# The sessions that read their records from the data file, and the form of
# that file.
FROM_DATA_FILE = ("restore", "shows", "restore_utf8", "restore_utf16")
DATA_FORMS = {"restore_utf8": "utf8", "restore_utf16": "utf16"}
SHOWS = 20

# The data file the restore session reads, in the program's own form.
DATA_FILE = "students.csv"
_DATA_HEADER = "学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩\r\n".encode("gbk")

# Records are written in batches of this many lines.
_BATCH = 20000


def _gbk(text):
    return text.encode("gbk")


def _pools():
    rng = random.Random(20240305)
    surnames_zh = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤"
    given_zh = "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲建国志文斌宇浩然子涵欣怡梓轩思远雨桐"
    surnames_en = ["Li", "Wang", "Zhang", "Liu", "Chen", "Yang", "Smith",
                   "Brown", "Garcia", "Muller", "Kim", "Tanaka", "Okafor"]
    given_en = ["Wei", "Fang", "Na", "Min", "Jun", "Tao", "Anna", "Tom",
                "Maria", "Ali", "Yuki", "Lena", "Omar", "Zoe"]
    names = []
    while len(names) < 211:
        if rng.random() < 0.6:
            length = rng.choice((1, 2, 2, 3))
            name = rng.choice(surnames_zh) + "".join(
                rng.choice(given_zh) for _ in range(length))
        else:
            name = rng.choice(given_en) + rng.choice(("", "_")) + rng.choice(
                surnames_en)
        names.append(_gbk(name))
    sexes = [b"M", b"F", _gbk("男"), _gbk("女"), b"male"]  # 5
    ages = [str(a).encode() for a in range(16, 33)]  # 17
    birthdays = [
        f"{rng.randint(1990, 2008)}-{rng.randint(1, 12):02d}-"
        f"{rng.randint(1, 28):02d}".encode() for _ in range(389)
    ]
    places_zh = ["北京市海淀区", "上海市浦东新区", "广州市天河区", "成都",
                 "杭州市西湖区", "武汉", "南京市鼓楼区", "西安", "深圳市南山区"]
    addresses = []
    while len(addresses) < 97:
        if rng.random() < 0.5:
            addresses.append(_gbk(rng.choice(places_zh) + str(
                rng.randint(1, 999)) + "号"))
        else:
            addresses.append(f"Road{rng.randint(1, 300)}-"
                             f"{rng.randint(1, 40)}".encode())
    phones = [
        f"1{rng.choice('3578')}{rng.randint(0, 999999999):09d}".encode()
        for _ in range(1009)
    ]
    return names, ages, sexes, birthdays, addresses, phones


def _score(i):
    """Record i's score: hundredths 0 to 10,000 from a multiplicative hash
    of i (the 64-bit golden-ratio constant, high bits folded down), so that
    consecutive records get unrelated values."""
    h = ((i + 1) * 0x9E3779B97F4A7C15) % (1 << 64)
    hundredths = (h ^ (h >> 29)) % 10001
    return b"%d.%02d" % (hundredths // 100, hundredths % 100)


def record_lines(count, first=0):
    """Yields `count` records as typed lines: number and seven answers."""
    names, ages, sexes, birthdays, addresses, phones = _pools()
    for i in range(first, first + count):
        # Never 0, which would end the create dialogue.
        if i % 5 == 0:
            number = 10000000 + i
        else:
            number = 2019000000 + (i * 7919) % 100000000
        yield b"%d %s %s %s %s %s %s %s\n" % (
            number,
            names[i % 211],
            ages[i % 17],
            sexes[i % 5],
            birthdays[i % 389],
            addresses[i % 97],
            phones[i % 1009],
            _score(i),
        )


def _write_batched(out, lines, prefix=b""):
    batch = []
    for line in lines:
        batch.append(prefix)
        batch.append(line)
        if len(batch) >= 2 * _BATCH:
            out.write(b"".join(batch))
            batch.clear()
    out.write(b"".join(batch))


def write_session(kind, n, path):
    """Writes session `kind` with `n` records (n >= 1) to the file `path`."""
    if kind not in SESSIONS:
        raise ValueError(f"unknown session {kind!r}")
    if n < 1:
        raise ValueError("a session holds at least one record")
    with open(path, "wb") as out:
        if kind in FROM_DATA_FILE:
            out.write(b"backup\n2\n")
            if kind == "shows":
                out.write(b"show\n" * SHOWS)
            out.write(b"quit\n")
            return
        out.write(b"creat\n")
        if kind == "create":
            _write_batched(out, record_lines(n))
            out.write(b"0\nshow\nsaved\n1\nquit\n")
        else:
            _write_batched(out, record_lines(1))
            out.write(b"0\n")
            _write_batched(out, record_lines(n - 1, first=1), prefix=b"add\n")
            out.write(b"show\nquit\n")


def write_data_file(n, path, form="gbk"):
    """Writes the `n` records of the sessions as a data file: the header,
    then the eight fields of each record separated by commas (no field holds
    a blank, a comma, a tab or a quote), each line ended by CR LF. With
    form "utf8", the same file in UTF-8 after a byte-order mark; with
    "utf16", in UTF-16 little-endian after its mark, tabs between the
    fields."""
    separator = b"\t" if form == "utf16" else b","

    def encoded(data):
        if form == "utf8":
            return data.decode("gbk").encode("utf-8")
        if form == "utf16":
            return data.decode("gbk").encode("utf-16-le")
        return data

    marks = {"gbk": b"", "utf8": b"\xef\xbb\xbf", "utf16": b"\xff\xfe"}
    with open(path, "wb") as out:
        out.write(marks[form] + encoded(_DATA_HEADER.replace(b",", separator)))
        batch = []
        for line in record_lines(n):
            batch.append(encoded(separator.join(line.split()) + b"\r\n"))
            if len(batch) >= _BATCH:
                out.write(b"".join(batch))
                batch.clear()
        out.write(b"".join(batch))


def main(argv):
    forms = {"data": "gbk", "data_utf8": "utf8", "data_utf16": "utf16"}
    if len(argv) == 4 and argv[1] in forms:
        write_data_file(int(argv[2]), argv[3], form=forms[argv[1]])
        return 0
    if len(argv) != 4 or argv[1] not in SESSIONS:
        sys.stderr.write(__doc__)
        return 2
    write_session(argv[1], int(argv[2]), argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
