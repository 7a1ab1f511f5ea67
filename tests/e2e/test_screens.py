"""The banner, help, unknown words, quit and the end of the input."""

import unittest

from harness import (FAREWELL, PROMPT, UNKNOWN, SessionTest, help_screen,
                     build_date, run)


class ScreensTest(SessionTest):
    def test_banner_then_quit(self):
        self.session("quit\n", FAREWELL)

    def test_help_shows_the_screen_without_tip_or_first_prompt(self):
        result = run("quit")
        date = build_date(result.stdout)
        self.session("help\nquit\n", help_screen(date) + PROMPT + FAREWELL)


if __name__ == "__main__":
    unittest.main()
