"""The first run on a UTF-8 terminal, as the README tells a new user to start
the program, and a session typed in Chinese through the same launcher.

1. The README's first command, in a tmux pane with LANG=C.UTF-8, from the
   top of the checkout: the banner must be readable Chinese, and quit must
   end the run with status 0. The command builds the release tree; it runs
   as it stands only when this is that tree (built already, so the build is
   quick), and otherwise this tree's launcher stands for it.
2. The launcher in a fresh directory: two records typed as UTF-8 text
   (tmux send-keys), Chinese names among them, must read back in the table,
   backup.txt must hold their GBK bytes, and Ctrl+D inside a dialogue must
   end the run with the program's status 1.

Run by CTest with STUDENT_RECORDS_LAUNCHER (the build tree's launcher),
STUDENT_RECORDS_SOURCE_DIR and STUDENT_RECORDS_BUILD_DIR. Exits 77
(skipped) where tmux or luit is missing.
"""

import os
import re
import shlex
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import harness  # noqa: E402
from tmux_pane import Failure, Keys, Pane, check  # noqa: E402

SKIPPED = 77
# Only the configure and build steps of an up-to-date tree run here.
FIRST_RUN_WAIT = 60

RECORDS = (
    harness.Record(1, "张三", 20, "男", "2000-01-01", "北京路", "13800138000",
                   88.5),
    harness.Record(2, "欧阳小红", 19, "女", "2001-12-31", "上海市浦东新区",
                   "021-5555", 95),
)


def normalized(line):
    return re.sub(r"\s+", " ", line.strip())


def readme_command(source_dir):
    """The first command of the README's set-up block."""
    with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    setup = readme.split("\n## Set-up\n", 1)[1]
    block = setup.split("```sh\n", 1)[1].split("```", 1)[0]
    return next(line for line in block.splitlines()
                if line.strip() and not line.startswith("#"))


def check_banner(text):
    lines = {normalized(line) for line in text.splitlines()}
    for line in (harness.HELP_TEMPLATE + harness.TIP).splitlines():
        if "{date}" not in line:
            check(normalized(line) in lines, "no banner line %r" % line, text)


def first_run(source_dir, build_dir, launcher):
    command = readme_command(source_dir)
    # The command ends in the launcher of the tree it builds.
    named = command.rsplit("&&", 1)[-1].strip()
    check(os.path.samefile(os.path.join(source_dir, named),
                           os.path.join(source_dir, "build", "release",
                                        "run_student_records")),
          "the README's command ends in %r, not the release launcher"
          % named, command)
    if not os.path.samefile(os.path.dirname(os.path.join(source_dir, named)),
                            build_dir):
        print("note: not the release tree; its launcher stands for the "
              "README's command")
        command = shlex.quote(launcher)
    with tempfile.TemporaryDirectory(prefix="student-records-tty-") as where:
        pane = Pane(where, command, cwd=source_dir, wait=FIRST_RUN_WAIT)
        try:
            text = pane.converse([(harness.FIRST_PROMPT, "quit")])
            check_banner(text)
            status = pane.wait_for_end()
            text = pane.text()
        finally:
            pane.close()
    check(harness.FIRST_PROMPT + "quit\n" + harness.FAREWELL.strip() in text,
          "no farewell after quit", text)
    check(status == 0, "exit status %d after quit" % status, text)


def typed_session(launcher):
    steps = [(harness.FIRST_PROMPT, "creat")]
    for record in RECORDS:
        steps += list(zip(harness.FORM_PROMPTS, record))
    steps += [
        ("学号->", "0"),
        (harness.PROMPT, "show"),
        (harness.PROMPT, "saved"),
        (harness.SAVE_QUESTION.strip(), "1"),
        (harness.PROMPT, "add"),
        # The end of input inside a dialogue.
        ("学号->", Keys("C-d")),
    ]
    with tempfile.TemporaryDirectory(prefix="student-records-tty-") as where:
        pane = Pane(where, shlex.quote(launcher))
        try:
            pane.converse(steps)
            status = pane.wait_for_end()
            text = pane.text()
        finally:
            pane.close()
        with open(os.path.join(where, "backup.txt"), "rb") as f:
            report = f.read()
        saved_to = os.path.join(os.path.realpath(where), "backup.txt")

    rows = [record.row() for record in RECORDS]
    # Once at the end of creat and once for show: the rows follow the first
    # rule, which has no line end, and the prompt follows the closing one.
    shown = harness.RULE + "".join(rows) + harness.RULE + harness.PROMPT
    check(text.count(shown) == 2, "the rows are not shown twice", text)
    check(normalized(harness.TABLE_HEADER) in
          [normalized(line) for line in text.splitlines()],
          "no table header", text)
    check("备份成功.备份文件位于" + saved_to in text, "no line of the save", text)
    expected = harness.gbk(harness.table(*rows, file_form=True))
    if report != expected:
        raise Failure("backup.txt holds %r, not %r" % (report, expected))
    check(status == 1, "exit status %d after Ctrl+D in a dialogue" % status,
          text)


def main():
    launcher = os.environ.get("STUDENT_RECORDS_LAUNCHER", "")
    source_dir = os.environ.get("STUDENT_RECORDS_SOURCE_DIR", "")
    build_dir = os.environ.get("STUDENT_RECORDS_BUILD_DIR", "")
    missing = [tool for tool in ("tmux", "luit") if not shutil.which(tool)]
    if missing:
        print("skipped: %s missing" % ", ".join(missing))
        return SKIPPED
    if not (launcher and source_dir and build_dir):
        print("FAILED: STUDENT_RECORDS_LAUNCHER, STUDENT_RECORDS_SOURCE_DIR "
              "and STUDENT_RECORDS_BUILD_DIR must be set")
        return 1
    try:
        first_run(source_dir, build_dir, launcher)
        typed_session(launcher)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    print("ok: the first run and a session typed in Chinese read well on a "
          "UTF-8 terminal")
    return 0


if __name__ == "__main__":
    sys.exit(main())
