"""The search command: records found by any field, listed as the table."""

import unittest

from harness import (DELETE_MISS, EMPTY_LIST, FAREWELL, FIELD_WRONG,
                     NOT_A_NUMBER, PROMPT, SEARCH_MENU, SEARCH_NEEDS_LIST,
                     SEARCH_VALUE, Record, SessionTest, creat_input,
                     creat_output, table, too_long)

NOTHING_FOUND = DELETE_MISS

# Every field has a value that two records share, one that only one record
# holds, and one that none holds.
A = Record(1, "Li", 20, "M", "2000-01-01", "Road", "123", "88.5")
B = Record(2, "王芳", 19, "女", "2001-05-06", "Lane", "456", "0")
C = Record(1, "Li", 21, "女", "2001-05-06", "Road", "789", "-0")
D = Record(-7, "欧阳小明", 19, "M", "1999-09-09", "人民路", "123", "1e39")
RECORDS = [A, B, C, D]
ROWS = [A.row(), B.row(), C.but(score="0").row(),
        D.but(score="1.#INF").row()]

# (field word as typed, value as typed, indices of the records found)
SEARCHES = [
    ("number", "1", [0, 2]),
    ("number", "-7", [3]),
    ("number", "3", []),
    ("NAME", "Li", [0, 2]),
    ("name", "欧阳小明", [3]),
    ("name", "L", []),
    ("age", "19", [1, 3]),
    ("Age", "+21", [2]),
    ("age", "22", []),
    ("sex", "女", [1, 2]),
    ("sex", "M", [0, 3]),
    ("sex", "m", []),
    ("birthday", "2001-05-06", [1, 2]),
    ("birthday", "2000-01-01", [0]),
    ("birthday", "2000", []),
    ("address", "Road", [0, 2]),
    ("address", "人民路", [3]),
    ("address", "road", []),
    ("phone", "123", [0, 3]),
    ("phone", "456", [1]),
    ("phone", "0123", []),
    # 0 and -0 are the same score; so are 88.5 and 88.50.
    ("score", "0", [1, 2]),
    ("score", "88.50", [0]),
    ("score", "1e40", [3]),
    ("score", "88.4", []),
]


def found(rows):
    """What a search that finds the records at `rows` writes."""
    if not rows:
        return NOTHING_FOUND
    return ("共找到%d条记录.\n" % len(rows)
            + table(*(ROWS[i] for i in rows)))


class SearchTest(SessionTest):
    def test_every_field_hit_several_hits_and_miss(self):
        typed = "".join("search\n%s\n%s\n" % (word, value)
                        for word, value, _ in SEARCHES)
        written = "".join(
            SEARCH_MENU + SEARCH_VALUE[word.lower()] + found(rows) + PROMPT
            for word, _, rows in SEARCHES)
        self.session(
            creat_input(RECORDS) + typed + "show\nquit\n",
            creat_output(RECORDS, ROWS) + PROMPT + written
            # The list is as it was.
            + table(*ROWS) + PROMPT + FAREWELL)

    def test_empty_list(self):
        self.session("search\nshow\nquit\n",
                     SEARCH_NEEDS_LIST + PROMPT + EMPTY_LIST + PROMPT
                     + FAREWELL)

    def test_wrong_field_word_and_wrong_values(self):
        # 'addresseses' is read as 'addresses' (nine bytes) and then 'es'.
        self.session(
            creat_input(RECORDS)
            + "search\nnames\naddresseses\nsex\nlonger-than-9\n女\n"
            + "search age x 21\nquit\n",
            creat_output(RECORDS, ROWS) + PROMPT
            + SEARCH_MENU + FIELD_WRONG + SEARCH_MENU + FIELD_WRONG
            + SEARCH_MENU + FIELD_WRONG + SEARCH_MENU + SEARCH_VALUE["sex"]
            + too_long(9) + found([1, 2]) + PROMPT
            + SEARCH_MENU + SEARCH_VALUE["age"] + NOT_A_NUMBER + found([2])
            + PROMPT + FAREWELL)

    def test_input_ending_inside_the_search(self):
        self.session(creat_input([A]) + "search\nname\n",
                     creat_output([A]) + PROMPT + SEARCH_MENU
                     + SEARCH_VALUE["name"], status=1)


if __name__ == "__main__":
    unittest.main()
