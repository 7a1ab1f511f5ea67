"""Ctrl+D on a real terminal: the program ends its last line, so that what
the shell writes next starts a line of its own.

The program runs in a tmux pane, its standard input and output the pane's
terminal, and a marker with its exit status is written after it ends. Ctrl+D
is pressed at the command prompt and inside a dialogue; the marker must
stand at the start of the line below the prompt.

Run by CTest with STUDENT_RECORDS set to the program. Exits 77 (skipped)
where tmux is missing, 1 on a failure, 0 when all is well.
"""

import os
import shlex
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tmux_pane import Failure, Keys, Pane, check  # noqa: E402

SKIPPED = 77
WAIT = 15

COMMAND_PROMPT_END = "请输入操作指令.比如[creat] ->"
NUMBER_PROMPT_END = "学号->"

# (where Ctrl+D is pressed, what is typed first, the screen's end then, the
# exit status)
CASES = (
    ("at the command prompt", [], COMMAND_PROMPT_END, 0),
    ("inside the creat dialogue", ["creat"], NUMBER_PROMPT_END, 1),
)


def run_case(program, typed, prompt_end, status):
    with tempfile.TemporaryDirectory(prefix="student-records-eof-") as where:
        pane = Pane(where, "%s; echo \"[shell: $?]\"" % shlex.quote(program),
                    wait=WAIT)
        try:
            pane.wait_for("the first prompt",
                          lambda t: t.endswith(COMMAND_PROMPT_END))
            before = pane.text()
            for answer in typed:
                pane.type(answer)
                pane.wait_for("the answer to %r" % answer,
                              lambda t, b=before: t != b
                              and t.endswith(prompt_end))
                before = pane.text()
            pane.type(Keys("C-d"))
            pane.wait_for_end()
            # Without the line tmux adds below a pane whose program ended.
            text = "\n".join(line for line in pane.text().splitlines()
                             if not line.startswith("Pane is dead")).rstrip()
        finally:
            pane.close()
    marker = "[shell: %d]" % status
    check(text.endswith(prompt_end + "\n" + marker),
          "the marker %r is not at the start of the line below the prompt"
          % marker, text)


def main():
    program = os.environ.get("STUDENT_RECORDS", "")
    if not sys.platform.startswith("linux"):
        print("skipped: a Linux terminal test")
        return SKIPPED
    if not shutil.which("tmux") or not program:
        print("skipped: %s" % ("tmux missing" if program
                               else "STUDENT_RECORDS is not set"))
        return SKIPPED
    for name, typed, prompt_end, status in CASES:
        try:
            run_case(program, typed, prompt_end, status)
        except Failure as failure:
            print("FAILED (Ctrl+D %s):" % name, failure)
            return 1
        print("ok: Ctrl+D %s ends the line, status %d" % (name, status))
    return 0


if __name__ == "__main__":
    sys.exit(main())
