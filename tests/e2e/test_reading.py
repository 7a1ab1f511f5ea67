"""How answers are read, as seen through the dialogues: numbers and their
leftovers, wrap-around, the real-number grammar, over-long texts, answers
that are no number, and the end of the input inside a dialogue."""

import unittest

from harness import (ASK_NUMBER, CHANGE_FOUND, CHANGE_WHICH, CREATE_CANCELLED,
                     CREATE_TITLE, DELETE_EMPTY, DELETE_MISS, DELETE_WHICH,
                     FAREWELL, FIELD_MENU, FIELD_WRONG, FORM_PROMPTS, GO_ON,
                     NEW_VALUE, NOT_A_NUMBER, PROMPT, RECREATE_CANCELLED,
                     RECREATE_QUESTION, RECREATE_WRONG, SAVE_QUESTION, UNKNOWN,
                     Record, SessionTest, creat_input, creat_output, form, row,
                     table, too_long)

# What an answer refused at each step of the entry form gets: the numbers
# (steps 1, 3 and 8) a request for digits, the texts their own limit.
REFUSAL = {
    1: NOT_A_NUMBER,
    2: too_long(51),
    3: NOT_A_NUMBER,
    4: too_long(9),
    5: too_long(49),
    6: too_long(49),
    7: too_long(49),
    8: NOT_A_NUMBER,
}


def creat_with_attempts(records):
    """The creat command on an empty list, typing `records` and then 0.

    Each record is eight items in the order of the entry form; an item is
    the answer typed, or a list of answers of which every one but the last
    is refused. Gives (typed, written up to the table)."""
    typed = ["creat"]
    written = [CREATE_TITLE]
    for answers in records:
        for step, item in enumerate(answers, 1):
            attempts = item if isinstance(item, list) else [item]
            typed.extend(attempts)
            prompt = ASK_NUMBER if step == 1 else FORM_PROMPTS[step - 1]
            written.append(prompt + REFUSAL[step] * (len(attempts) - 1))
    typed.append("0")
    written.append(ASK_NUMBER)
    return "\n".join(typed) + "\n", "".join(written)


class IntegerTest(SessionTest):
    def test_values_beyond_32_bits_wrap_around(self):
        cases = [  # (typed, value)
            ("+7", 7),
            ("-7", -7),
            ("0007", 7),
            ("2147483647", 2147483647),
            ("2147483648", -2147483648),
            ("-2147483648", -2147483648),
            ("-2147483649", 2147483647),
            ("4294967295", -1),
            ("4294967297", 1),
            ("-4294967295", 1),
            ("99999999999999999999", 1661992959),
        ]
        zero_cases = ["-0", "000", "4294967296", "-4294967296"]
        records = [Record(typed, "n", typed, "m", "b", "a", "p", "1")
                   for typed, _ in cases]
        rows = [record.but(number=value, age=value).row()
                for record, (_, value) in zip(records, cases)]
        # A number that wraps to 0 ends the creat dialogue, so these are
        # typed as the age only.
        for i, typed in enumerate(zero_cases, 100):
            records.append(Record(i, "n", typed, "m", "b", "a", "p", "1"))
            rows.append(records[-1].but(age=0).row())
        # 2^33 is read as 0: the dialogue ends and shows the table.
        typed = ("creat\n" + "".join(r.answers() for r in records)
                 + "8589934592\nshow\nquit\n")
        self.session(typed,
                     creat_output(records, rows) + PROMPT + table(*rows)
                     + PROMPT + FAREWELL)

    def test_a_number_ends_at_the_first_other_byte(self):
        # What follows the digits is the next answer: a name, a sex, or a
        # word for the command loop after the last answer of add.
        first = Record(1, "s", 1, "m", "b", "a", "p", "1")
        rows = [first.row()]
        typed = creat_input([first])
        written = creat_output([first]) + PROMPT
        leftover = UNKNOWN + PROMPT  # what the loop says to a leftover
        cases = [  # (answers typed to add, the record stored, then written)
            ("12abc 20 m b a p 1", (12, "abc", 20, "m", "b", "a", "p", "1"),
             ""),
            ("-13x 20 m b a p 1", (-13, "x", 20, "m", "b", "a", "p", "1"), ""),
            ("14 n 1-2 b a p 1", (14, "n", 1, "-2", "b", "a", "p", "1"), ""),
            ("15 n 0x1f b a p 1", (15, "n", 0, "x1f", "b", "a", "p", "1"), ""),
            ("16 n 7 m b a p 1ex", (16, "n", 7, "m", "b", "a", "p", "1"),
             leftover),
            ("17 n 7 m b a p 2e-x", (17, "n", 7, "m", "b", "a", "p", "2"),
             leftover),
            # The sign behind an 'e' with no digit is taken too: '-5' is left.
            ("18 n 7 m b a p 1e+-5", (18, "n", 7, "m", "b", "a", "p", "1"),
             leftover),
            ("19 n 7 m b a p 3E+", (19, "n", 7, "m", "b", "a", "p", "3"), ""),
            ("20 n 7 m b a p 1.5.5", (20, "n", 7, "m", "b", "a", "p", "1.5"),
             leftover),
            ("21 n 7 m b a p 1e5e5",
             (21, "n", 7, "m", "b", "a", "p", "100000"), leftover),
        ]
        for answers, stored, after in cases:
            typed += "add\n" + answers + "\n"
            written += form(1) + PROMPT + after
            rows.append(row(*stored))
        # A name typed as two words: the second is the answer to the age.
        typed += "add\n22 Li Ming 3 m b a p 1\n"
        written += ("".join(FORM_PROMPTS[:3]) + NOT_A_NUMBER + form(4)
                    + PROMPT)
        rows.append(row(22, "Li", 3, "m", "b", "a", "p", "1"))
        # The score's leftover 'show' is a command word and runs.
        typed += "add\n23 n 7 m b a p 5show\nquit\n"
        rows.append(row(23, "n", 7, "m", "b", "a", "p", "5"))
        written += form(1) + PROMPT + table(*rows) + PROMPT + FAREWELL
        self.session(typed, written)


class NotANumberTest(SessionTest):
    def test_entry_form_discards_the_whole_token_and_asks_again(self):
        typed, written = creat_with_attempts([[
            ["-", "+", ".", "abc", "-x1", ".5", "+-3", "x12", "学号", "5"],
            "n",
            ["+", "--1", "e1", ".9", "20"],
            "m", "b", "a", "p",
            ["."] + ["-", "+", "-.", "e5", ".e5", "+.e1", "inf", "nan", "-INF",
                     "x1", "20"],
        ]])
        listed = table(row(5, "n", 20, "m", "b", "a", "p", "20"))
        self.session(typed + "show\nquit\n",
                     written + listed + PROMPT + listed + PROMPT + FAREWELL)

    def test_every_question_that_reads_a_number(self):
        one = Record(5, "s", 1, "m", "b", "a", "p", "1")
        typed = ("creat\n" + one.answers() + "abc 0\n"
                 + "del x 9\n"
                 + "saved ? 0\n"
                 + "creat abc 5x 0\n"
                 + "change - 5 + 2 name " + "y" * 52 + " 李 +x 0\n"
                 + "show\nquit\n")
        changed = row(5, "李", 1, "m", "b", "a", "p", "1")
        self.session(
            typed,
            CREATE_TITLE + ASK_NUMBER + form(2) + ASK_NUMBER + NOT_A_NUMBER
            + table(one.row()) + PROMPT
            + DELETE_WHICH + NOT_A_NUMBER + DELETE_MISS + PROMPT
            + SAVE_QUESTION + NOT_A_NUMBER + PROMPT
            # 'abc' is refused; '5x' is 5, a wrong answer, then 'x' refused.
            + RECREATE_QUESTION + NOT_A_NUMBER + RECREATE_WRONG
            + NOT_A_NUMBER + RECREATE_CANCELLED + PROMPT
            + CHANGE_WHICH + NOT_A_NUMBER + CHANGE_FOUND + NOT_A_NUMBER
            + FIELD_MENU + NEW_VALUE["name"] + too_long(51) + GO_ON
            + NOT_A_NUMBER + PROMPT
            + table(changed) + PROMPT + FAREWELL,
            cwd=self.temp_dir())


class RealTest(SessionTest):
    def test_grammar_seen_in_the_score_column(self):
        # Just above the midpoint between the subnormals 2 and 3 times
        # 2^-149, that is 5^151 * 10^-150: the nearest float is 3 * 2^-149.
        # Rounded first to double precision it would land on the midpoint
        # and then go to the even 2 * 2^-149 ('2.8026e-045').
        midpoint = str(5 ** 151) + "1e-151"
        cases = [  # (typed, as listed)
            (".5", "   0.5"),
            ("5.", "     5"),
            ("+2.25", "  2.25"),
            ("-.25", " -0.25"),
            ("007.50", "   7.5"),
            ("1E2", "   100"),
            ("1e+2", "   100"),
            ("2.5e-1", "  0.25"),
            ("25E-0001", "   2.5"),
            ("1.5e6", "1.5e+006"),
            ("1e-5", "1e-005"),
            ("-0", "     0"),
            ("1e39", "1.#INF"),
            ("-1e39", "-1.#INF"),
            ("1e400", "1.#INF"),
            # The largest float; beyond it is infinity.
            ("3.4028235e38", "3.40282e+038"),
            ("3.5e38", "1.#INF"),
            # Subnormals, and values too small for any float.
            ("1e-40", "9.99995e-041"),
            ("1e-45", "1.4013e-045"),
            (midpoint, "4.2039e-045"),
            ("1e-400", "     0"),
            ("1e-99999999999", "     0"),
            ("1e99999999999", "1.#INF"),
            # Many digits, most of them cancelled by the exponent.
            ("0." + "0" * 60 + "1e62", "    10"),
            ("1" + "0" * 60 + "e-58", "   100"),
            ("1e-50", "     0"),
            ("-1e-50", "     0"),
        ]
        records = [Record(i, "n", 1, "m", "b", "a", "p", typed)
                   for i, (typed, _) in enumerate(cases, 1)]
        rows = [record.but(score=shown).row()
                for record, (_, shown) in zip(records, cases)]
        self.session(creat_input(records) + "quit\n",
                     creat_output(records, rows) + PROMPT + FAREWELL)


class TextTest(SessionTest):
    def test_over_long_texts_are_refused_and_asked_again(self):
        name = "a" * 51
        sex = "abcdefghi"
        long_texts = ["d" * 49, "e" * 49, "f" * 49]
        gbk_name = "学" * 25 + "x"
        gbk_sex = "男" * 4 + "x"
        typed, written = creat_with_attempts([
            # One byte too many, then exactly the limit.
            ["1", ["b" * 52, name], "1", ["s" * 10, sex],
             ["d" * 50, long_texts[0]], ["e" * 50, long_texts[1]],
             ["f" * 50, long_texts[2]], "1"],
            # GBK characters count two bytes each; a refused token is
            # dropped whole, however long, and refused again and again.
            ["2", ["学" * 26, "c" * 200, gbk_name], "2", ["男" * 5, gbk_sex],
             ["年" * 25, "年"], ["路" * 25, "路"], ["号" * 25, "号"], "2"],
        ])
        rows = [row(1, name, 1, sex, *long_texts, "1"),
                row(2, gbk_name, 2, gbk_sex, "年", "路", "号", "2")]
        self.session(typed + "quit\n",
                     written + table(*rows) + PROMPT + FAREWELL)

    def test_texts_are_kept_byte_for_byte(self):
        # A trail byte in 'A' to 'Z' is not lowered; '%' is no directive;
        # a lone '-' is a text like any other.
        record = Record(3, "丄乑%s%d", 4, "-", "100%", "路Z", "%n", "5")
        self.assertEqual("丄乑".encode("gbk"), b"\x81A\x81Z")
        self.session(creat_input([record]) + "quit\n",
                     creat_output([record]) + PROMPT + FAREWELL)


class EndOfInputTest(SessionTest):
    def test_inside_a_dialogue_the_run_ends_with_status_1(self):
        one = Record(1, "s", 1, "m", "b", "a", "p", "1")
        made = creat_input([one])  # a list of one record, then ...
        shown = creat_output([one]) + PROMPT
        opened = CREATE_TITLE + ASK_NUMBER
        cases = [  # (typed, written after the banner, status)
            ("del", DELETE_WHICH, 1),
            ("del\n", DELETE_WHICH, 1),
            ("del 3", DELETE_WHICH + DELETE_EMPTY + PROMPT, 0),
            ("creat\n", opened, 1),
            ("creat 12", opened + FORM_PROMPTS[1], 1),
            ("creat 1 Li 20 M b a p 1e", opened + form(2) + ASK_NUMBER, 1),
            ("creat 1 " + "x" * 60 + "\n",
             opened + FORM_PROMPTS[1] + too_long(51), 1),
            ("creat abc\n", opened + NOT_A_NUMBER, 1),
            ("creat 0", opened + CREATE_CANCELLED + PROMPT, 0),
            ("saved\n", SAVE_QUESTION, 1),
            ("saved 0", SAVE_QUESTION + PROMPT, 0),
            (made + "creat", shown + RECREATE_QUESTION, 1),
            (made + "creat 7", shown + RECREATE_QUESTION + RECREATE_WRONG, 1),
            (made + "change 1 2",
             shown + CHANGE_WHICH + CHANGE_FOUND + FIELD_MENU, 1),
            (made + "change 1 2 nam",
             shown + CHANGE_WHICH + CHANGE_FOUND + FIELD_MENU + FIELD_WRONG
             + FIELD_MENU, 1),
            (made + "add 2 t", shown + "".join(FORM_PROMPTS[:3]), 1),
        ]
        for typed, written, status in cases:
            with self.subTest(typed=typed):
                self.session(typed, written, status=status,
                             cwd=self.temp_dir())


if __name__ == "__main__":
    unittest.main()
