"""The show command: the record table on the console."""

import unittest

from harness import (EMPTY_LIST, FAREWELL, PROMPT, RULE, TABLE_HEADER, Record,
                     SessionTest, creat_input, creat_output, table)


class ShowTest(SessionTest):
    def test_empty_list_is_one_line_without_header_or_rules(self):
        self.session("show\nSHOW\nquit\n",
                     EMPTY_LIST + PROMPT + EMPTY_LIST + PROMPT + FAREWELL)

    def test_rows_in_list_order_pushed_right_by_long_values(self):
        records = [
            Record(9, "Zhang", 18, "F", "May2000", "Lane", "555", "100"),
            Record(1, "Li", 20, "M", "2000-01-01", "Road", "123", "88.5"),
            Record(123456789, "学生信息", -1, "女", "1999-12-31", "北京路",
                   "13800138000", "90"),
            Record(-7, "-", 0, "-", "-", "-", "-", "0.5"),
        ]
        # Written out by hand: the helper's rows are checked against these.
        rows = [
            "9       Zhang   18      F       May2000     Lane        555      "
            "      100\n",
            "1       Li      20      M       2000-01-01  Road        123      "
            "     88.5\n",
            # Nine digits and a name of exactly eight bytes: no blank after
            # either, so the later columns start one byte to the right.
            "123456789学生信息-1      女      1999-12-31  北京路      "
            "13800138000     90\n",
            "-7      -       0       -       -           -           -        "
            "      0.5\n",
        ]
        self.assertEqual([r.row() for r in records], rows)
        shown = TABLE_HEADER + RULE + "".join(rows) + RULE
        self.session(
            creat_input(records) + "show\nquit\n",
            creat_output(records) + PROMPT + shown + PROMPT + FAREWELL)

    def test_score_column(self):
        cases = [  # (typed, as listed)
            ("100", "   100"),
            ("90", "    90"),
            ("75.5", "  75.5"),
            ("0.5", "   0.5"),
            (".5", "   0.5"),
            ("0", "     0"),
            ("-0", "     0"),
            ("-3", "    -3"),
            ("1.5e6", "1.5e+006"),
            ("1e6", "1e+006"),
            ("0.0001", "0.0001"),
            ("0.00001", "1e-005"),
            ("1e39", "1.#INF"),
            ("-1e39", "-1.#INF"),
            ("123456.5", "123457"),
            ("1234567", "1.23457e+006"),
        ]
        records = [Record(i + 1, "S", 20, "M", "b", "a", "p", typed)
                   for i, (typed, _) in enumerate(cases)]
        rows = [record.but(score=shown).row()
                for record, (_, shown) in zip(records, cases)]
        self.session(creat_input(records) + "show\nquit\n",
                     creat_output(records, rows) + PROMPT + table(*rows)
                     + PROMPT + FAREWELL)


if __name__ == "__main__":
    unittest.main()
