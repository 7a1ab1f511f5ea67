"""The del command."""

import unittest

from harness import (ADD_NEEDS_LIST, DELETE_EMPTY, DELETE_MISS, DELETE_WHICH,
                     EMPTY_LIST, FAREWELL, PROMPT, Record, SessionTest,
                     creat_input, creat_output, table)

def numbered(number, name="S"):
    return Record(number, name, 20, "M", "2000-01-01", "Road", "123", "60")


class DeleteTest(SessionTest):
    def test_empty_list_still_asks_for_the_number(self):
        self.session("del\n3\nquit\n",
                     DELETE_WHICH + DELETE_EMPTY + PROMPT + FAREWELL)

    def test_deleting_the_only_record_empties_the_list(self):
        only = numbered(7)
        self.session(
            creat_input([only]) + "del\n7\nshow\ndel\n7\nadd\nquit\n",
            creat_output([only]) + PROMPT
            # A removal writes nothing.
            + DELETE_WHICH + PROMPT
            + EMPTY_LIST + PROMPT
            + DELETE_WHICH + DELETE_EMPTY + PROMPT
            + ADD_NEEDS_LIST + PROMPT + FAREWELL)

    def test_middle_first_last_and_a_miss(self):
        r = {n: numbered(n, "N%d" % n) for n in (1, 2, 3, 4, 5, 6)}

        def shown(*numbers):
            return table(*(r[n].row() for n in numbers))

        self.session(
            creat_input([r[1], r[2], r[3], r[4], r[5]])
            + "del\n3\nshow\n"
            + "del\n1\nshow\n"
            + "del\n5\nshow\n"
            + "del\n9\nshow\n"
            # A record added after the last one was removed comes last.
            + "add\n" + r[6].answers() + "show\nquit\n",
            creat_output([r[1], r[2], r[3], r[4], r[5]]) + PROMPT
            + DELETE_WHICH + PROMPT + shown(1, 2, 4, 5) + PROMPT
            + DELETE_WHICH + PROMPT + shown(2, 4, 5) + PROMPT
            + DELETE_WHICH + PROMPT + shown(2, 4) + PROMPT
            + DELETE_WHICH + DELETE_MISS + PROMPT + shown(2, 4) + PROMPT
            + "学号->姓名->年龄->性别->出生年月[比如1994-11-11]->住址->"
            "电话号码 / 手机号码->成绩->" + PROMPT + shown(2, 4, 6) + PROMPT
            + FAREWELL)

    def test_repeated_numbers_go_first_inserted_first(self):
        first, other = numbered(4, "First"), numbered(2)
        second = numbered(4, "Second")
        self.session(
            creat_input([first, other, second])
            + "del\n4\nshow\ndel\n4\nshow\ndel\n4\nquit\n",
            creat_output([first, other, second]) + PROMPT
            + DELETE_WHICH + PROMPT + table(other.row(), second.row()) + PROMPT
            + DELETE_WHICH + PROMPT + table(other.row()) + PROMPT
            + DELETE_WHICH + DELETE_MISS + PROMPT + FAREWELL)


if __name__ == "__main__":
    unittest.main()
