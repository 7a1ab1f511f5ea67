"""The creat and add commands."""

import unittest

from harness import (ADD_NEEDS_LIST, ASK_NUMBER, CREATE_CANCELLED,
                     CREATE_TITLE, EMPTY_LIST, FAREWELL, PROMPT,
                     RECREATE_CANCELLED, RECREATE_QUESTION, RECREATE_WRONG,
                     RECREATING, Record, SessionTest, creat_input,
                     creat_output, form, table)

A = Record(3, "Li", 20, "M", "2000-01-01", "Road", "123", "88.5")
B = Record(1, "王芳", 19, "女", "2001-05-06", "人民路", "13800138000", "92")
C = Record(2, "Zhao", 21, "M", "May1999", "Street", "-", "60")


class CreateTest(SessionTest):
    def test_creat_ended_at_once_makes_no_list(self):
        self.session(
            "creat\n0\nshow\nadd\nshow\nquit\n",
            "创建[学生管理系统]数据库\n学号:编号为0退出\n学号->"
            "已经取消创建数据库\n" + PROMPT
            + EMPTY_LIST + PROMPT
            # The hint ends in "->" and the command prompt stands behind it.
            + ADD_NEEDS_LIST + PROMPT
            + EMPTY_LIST + PROMPT + FAREWELL)

    def test_creat_lists_records_in_the_order_typed(self):
        # One record an answer a line, one on a single line, one spread
        # over blank lines: input is read by tokens, not by lines.
        typed = ("creat\n" + A.answers(separator="\n") + B.answers()
                 + "\n\n  " + C.answers(separator="\n\n")
                 + "\n0\nshow\nquit\n")
        listed = table(A.row(), B.row(), C.row())
        self.session(
            typed,
            CREATE_TITLE + ASK_NUMBER
            + (form(2) + ASK_NUMBER) * 3
            # The command prompt follows the closing rule directly.
            + listed + PROMPT + listed + PROMPT + FAREWELL)

    def test_recreate_question_on_a_list(self):
        minus_one = A.but(number=-1)
        self.session(
            creat_input([minus_one])  # only 0 ends the dialogue
            + "creat\n5\n0\nshow\n"
            + "creat\n7 -3\n1\n0\nshow\nquit\n",
            creat_output([minus_one]) + PROMPT
            # Wrong answers are told once each; the prompt is not repeated.
            + RECREATE_QUESTION + RECREATE_WRONG + RECREATE_CANCELLED + PROMPT
            + table(minus_one.row()) + PROMPT
            + RECREATE_QUESTION + RECREATE_WRONG + RECREATE_WRONG + RECREATING
            + CREATE_TITLE + ASK_NUMBER + CREATE_CANCELLED + PROMPT
            # The old records are gone although nothing new was made.
            + EMPTY_LIST + PROMPT + FAREWELL)

    def test_recreate_with_new_records_replaces_the_list(self):
        self.session(
            creat_input([A, B])
            + "creat\n1\n" + C.answers() + A.answers() + "0\nshow\nquit\n",
            creat_output([A, B]) + PROMPT
            + RECREATE_QUESTION + RECREATING
            + creat_output([C, A]) + PROMPT
            + table(C.row(), A.row()) + PROMPT + FAREWELL)

    def test_texts_at_their_capacity_are_kept_whole(self):
        full = Record(
            4,
            "学" * 25 + "A",     # 51 bytes
            18,
            "男" * 4 + "x",      # 9 bytes
            "年" * 24 + "1",     # 49 bytes each
            "路" * 24 + "2",
            "号" * 24 + "3",
            "77")
        for field, limit in (("name", 51), ("sex", 9), ("birthday", 49),
                             ("address", 49), ("phone", 49)):
            value = full[Record.FIELDS.index(field)]
            self.assertEqual(len(value.encode("gbk")), limit, field)
        row = ("4       " + full[1] + "18      " + full[3] + full[4] + full[5]
               + full[6] + "    77\n")
        self.assertEqual(full.row(), row)
        self.session(creat_input([full]) + "show\nquit\n",
                     creat_output([full]) + PROMPT + table(row) + PROMPT
                     + FAREWELL)


class AddTest(SessionTest):
    def test_add_appends_last_and_accepts_a_repeated_number(self):
        first = Record(7, "Wang", 19, "F", "1999-09-09", "Lane", "456", "90")
        second = Record(8, "Sun", 22, "M", "1998-08-08", "Hill", "789", "100")
        # All eight answers on one line; the repeated number 7 is accepted.
        self.session(
            creat_input([first, second])
            + "add\n7 Li 20 M 2000-01-01 Road 123 88.5\nshow\nquit\n",
            creat_output([first, second]) + PROMPT
            # Nothing is written after the last answer.
            + form(1) + PROMPT
            + table(first.row(), second.row(),
                    "7       Li      20      M       2000-01-01  Road        "
                    "123           88.5\n")
            + PROMPT + FAREWELL)


if __name__ == "__main__":
    unittest.main()
