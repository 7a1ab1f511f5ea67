"""The change command: full change and change field by field."""

import unittest

from harness import (EMPTY_LIST, FAREWELL, PROMPT, Record, SessionTest,
                     creat_input, creat_output, form, table)

CHANGE_NEEDS_LIST = (
    '请先创建数据库,再进行记录修改.\n输入"creat"操作指令创建数据库->')
WHICH = "请输入要修改的编号->"
NO_SUCH = "并没有这个编号,请重新输入->"
FOUND = ("已找到该数据.\n您需要修改全部数据,还是部分数据?\n"
         "修改全部数据输入[1]  /  修改部分数据输入[2]->")
CHANGED = "数据更新成功.\n"
MENU = ("需要修改,学号请输入[number].\n"
        "         姓名请输入[name].\n"
        "         年龄请输入[age].\n"
        "         性别请输入[sex].\n"
        "         出生年月请输入[birthday].\n"
        "         住址请输入[address]\n"
        "         电话号码  /  手机号码请输入[phone]\n"
        "         成绩请输入[score]\n"
        "请输入相关操作指令->")
FIELD_WRONG = "输入有误,请重新输入.\n"
GO_ON = ("数据更新成功,还需要继续更新数据吗?[是,输入1 / 否,输入0]\n"
         "请输入相关操作指令->")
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

A = Record(1, "Li", 20, "M", "2000-01-01", "Road", "123", "88.5")
B = Record(2, "王芳", 19, "F", "2001-05-06", "Lane", "456", "92")
C = Record(5, "Zhao", 21, "M", "1999-09-09", "Street", "789", "75")
D = Record(5, "Qian", 22, "F", "1998-08-08", "Avenue", "000", "60")


class ChangeTest(SessionTest):
    def test_change_on_an_empty_list(self):
        self.session(
            "change\nshow\nquit\n",
            CHANGE_NEEDS_LIST + PROMPT + EMPTY_LIST + PROMPT + FAREWELL)

    def test_full_change_after_misses_and_a_choice_that_ends(self):
        new = Record(6, "Sun", 30, "F", "May1990", "Road9", "111", "90")
        self.session(
            creat_input([A, B, C, D])
            # 9 and -1 are in no record; of the two records numbered 5 the
            # first is changed, every field anew, the number included.
            + "change\n9\n-1\n5\n1\n" + new.answers() + "show\n"
            # Any choice but 1 or 2 ends the dialogue without a word.
            + "change\n1\n3\nshow\nquit\n",
            creat_output([A, B, C, D]) + PROMPT
            + WHICH + NO_SUCH + NO_SUCH + FOUND + form(1) + CHANGED + PROMPT
            + table(A.row(), B.row(), new.row(), D.row()) + PROMPT
            + WHICH + FOUND + PROMPT
            + table(A.row(), B.row(), new.row(), D.row()) + PROMPT
            + FAREWELL)

    def test_partial_change_of_every_field_by_field_words(self):
        steps = [  # (typed, written for it)
            ("2", WHICH),
            ("2", FOUND + MENU),
            ("NAME", NEW_VALUE["name"]),
            ("Wu", GO_ON),
            ("1", MENU),
            ("names", FIELD_WRONG + MENU),
            # Read in pieces of nine bytes: 'birthdays' and then 's'.
            ("birthdayss", FIELD_WRONG + MENU + FIELD_WRONG + MENU),
            ("Name", NEW_VALUE["name"]),
            ("李四", GO_ON),
            ("1", MENU),
            ("Age", NEW_VALUE["age"]),
            ("25", GO_ON),
            ("1", MENU),
            ("SEX", NEW_VALUE["sex"]),
            ("女", GO_ON),
            ("1", MENU),
            ("birthday", NEW_VALUE["birthday"]),
            ("2002-02-02", GO_ON),
            ("1", MENU),
            ("address", NEW_VALUE["address"]),
            ("新街", GO_ON),
            ("1", MENU),
            ("Phone", NEW_VALUE["phone"]),
            ("13900000000", GO_ON),
            ("1", MENU),
            ("score", NEW_VALUE["score"]),
            ("75.5", GO_ON),
            ("1", MENU),
            ("numBer", NEW_VALUE["number"]),
            ("8", GO_ON),
            ("0", ""),
        ]
        self.session(
            creat_input([A, B]) + "change\n"
            + "".join(typed + "\n" for typed, _ in steps) + "show\nquit\n",
            creat_output([A, B]) + PROMPT
            + "".join(written for _, written in steps) + PROMPT
            + table(A.row(),
                    "8       李四    25      女      2002-02-02  新街        "
                    "13900000000   75.5\n")
            + PROMPT + FAREWELL)

    def test_the_record_found_stays_the_one_changed(self):
        b_renumbered = B.but(number=1, phone="999")
        self.session(
            creat_input([A, B])
            # B takes A's number; the phone is then still B's, although a
            # lookup of 1 would now give A.
            + "change\n2\n2\nnumber\n1\n1\nphone\n999\n0\nshow\n"
            # The first record with 1 is A; 0 is a number like any other,
            # and an answer of 7 ends the dialogue like 0.
            + "change\n1\n2\nnumber\n0\n7\nshow\n"
            + "change\n0\n2 age 33 0\nshow\nquit\n",
            creat_output([A, B]) + PROMPT
            + WHICH + FOUND + MENU + NEW_VALUE["number"] + GO_ON
            + MENU + NEW_VALUE["phone"] + GO_ON + PROMPT
            + table(A.row(), b_renumbered.row()) + PROMPT
            + WHICH + FOUND + MENU + NEW_VALUE["number"] + GO_ON + PROMPT
            + table(A.but(number=0).row(), b_renumbered.row()) + PROMPT
            + WHICH + FOUND + MENU + NEW_VALUE["age"] + GO_ON + PROMPT
            + table(A.but(number=0, age=33).row(), b_renumbered.row())
            + PROMPT + FAREWELL)


if __name__ == "__main__":
    unittest.main()
