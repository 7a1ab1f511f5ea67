"""The change command: full change and change field by field."""

import unittest

from harness import (CHANGE_DONE, CHANGE_FOUND, CHANGE_MISS, CHANGE_NEEDS_LIST,
                     CHANGE_WHICH, EMPTY_LIST, FAREWELL, FIELD_MENU,
                     FIELD_WRONG, GO_ON, NEW_VALUE, PROMPT, Record,
                     SessionTest, creat_input, creat_output, form, table)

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
            + CHANGE_WHICH + CHANGE_MISS + CHANGE_MISS + CHANGE_FOUND + form(1)
            + CHANGE_DONE + PROMPT
            + table(A.row(), B.row(), new.row(), D.row()) + PROMPT
            + CHANGE_WHICH + CHANGE_FOUND + PROMPT
            + table(A.row(), B.row(), new.row(), D.row()) + PROMPT
            + FAREWELL)

    def test_partial_change_of_every_field_by_field_words(self):
        steps = [  # (typed, written for it)
            ("2", CHANGE_WHICH),
            ("2", CHANGE_FOUND + FIELD_MENU),
            ("NAME", NEW_VALUE["name"]),
            ("Wu", GO_ON),
            ("1", FIELD_MENU),
            ("names", FIELD_WRONG + FIELD_MENU),
            # Read in pieces of nine bytes: 'birthdays' and then 's'.
            ("birthdayss",
             FIELD_WRONG + FIELD_MENU + FIELD_WRONG + FIELD_MENU),
            ("Name", NEW_VALUE["name"]),
            ("李四", GO_ON),
            ("1", FIELD_MENU),
            ("Age", NEW_VALUE["age"]),
            ("25", GO_ON),
            ("1", FIELD_MENU),
            ("SEX", NEW_VALUE["sex"]),
            ("女", GO_ON),
            ("1", FIELD_MENU),
            ("birthday", NEW_VALUE["birthday"]),
            ("2002-02-02", GO_ON),
            ("1", FIELD_MENU),
            ("address", NEW_VALUE["address"]),
            ("新街", GO_ON),
            ("1", FIELD_MENU),
            ("Phone", NEW_VALUE["phone"]),
            ("13900000000", GO_ON),
            ("1", FIELD_MENU),
            ("score", NEW_VALUE["score"]),
            ("75.5", GO_ON),
            ("1", FIELD_MENU),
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
            + CHANGE_WHICH + CHANGE_FOUND
            + FIELD_MENU + NEW_VALUE["number"] + GO_ON
            + FIELD_MENU + NEW_VALUE["phone"] + GO_ON + PROMPT
            + table(A.row(), b_renumbered.row()) + PROMPT
            + CHANGE_WHICH + CHANGE_FOUND
            + FIELD_MENU + NEW_VALUE["number"] + GO_ON + PROMPT
            + table(A.but(number=0).row(), b_renumbered.row()) + PROMPT
            + CHANGE_WHICH + CHANGE_FOUND
            + FIELD_MENU + NEW_VALUE["age"] + GO_ON + PROMPT
            + table(A.but(number=0, age=33).row(), b_renumbered.row())
            + PROMPT + FAREWELL)


if __name__ == "__main__":
    unittest.main()
