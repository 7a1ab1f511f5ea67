"""The first run on a UTF-8 terminal, as the README tells a new user to start
the program, and a session typed in Chinese.

1. The README's first command, in a tmux pane of 120 columns with
   LANG=C.UTF-8, from the top of the checkout, as on a fresh machine: the
   luit first on the PATH fails and must not be run, and, where a mount
   namespace can be made, there is no luit and no xfonts-encodings at all. The session of
   doc/first-session.txt must show row for row as that file lays it out,
   and quit must end the run with status 0. The command builds the release
   tree; it runs as it stands only when this is that tree (built already,
   so the build is quick), and otherwise this tree's program stands for it.
2. The program in a fresh directory: two records typed as UTF-8 text
   (tmux send-keys), Chinese names among them, must read back in the table,
   backup.txt must hold their GBK bytes, and Ctrl+D inside a dialogue must
   end the run with the program's status 1.

Run by CTest with STUDENT_RECORDS (the build tree's program),
STUDENT_RECORDS_SOURCE_DIR and STUDENT_RECORDS_BUILD_DIR. Exits 77
(skipped) where tmux is missing.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import harness  # noqa: E402
from tmux_pane import Failure, Keys, Pane, check  # noqa: E402
from terminal_session import FIRST_SESSION, same_but_date, \
    screen_rows  # noqa: E402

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


def path_with_trap(where):
    """A directory to put first on the PATH, whose luit leaves a mark and
    fails: as on a machine without luit, and telling if anything ran it."""
    traps = os.path.join(where, "traps")
    os.mkdir(traps)
    mark = os.path.join(where, "luit-ran")
    with open(os.path.join(traps, "luit"), "w", encoding="ascii") as f:
        f.write("#!/bin/sh\n: >%s\nexit 127\n" % shlex.quote(mark))
    os.chmod(os.path.join(traps, "luit"), 0o755)
    return traps, mark


def hiding(command):
    """`command` in a mount namespace without luit and xfonts-encodings,
    where this is root or may make a user namespace; else `command` as it
    is."""
    hidden = [path for path in ("/usr/bin/luit",
                                "/usr/share/fonts/X11/encodings")
              if os.path.exists(path)]
    if not shutil.which("unshare") or not hidden:
        return command, False
    unshare = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-rm"]
    mounts = " && ".join(
        "mount --bind /dev/null %s" % shlex.quote(path) if
        os.path.isfile(path) else "mount -t tmpfs none %s" % shlex.quote(path)
        for path in hidden)

    def hidden_run(what):
        return unshare + ["sh", "-c", "mount --make-rprivate / && %s && %s"
                          % (mounts, what)]

    # Tried first: a system may refuse the namespace or the mounts.
    probe = subprocess.run(hidden_run("true"), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        return command, False
    return " ".join(shlex.quote(word) for word in hidden_run(command)), True


def first_run(source_dir, build_dir, program):
    command = readme_command(source_dir)
    # The command ends in the program of the tree it builds.
    named = command.rsplit("&&", 1)[-1].strip()
    check(os.path.samefile(os.path.join(source_dir, named),
                           os.path.join(source_dir, "build", "release",
                                        "student_records")),
          "the README's command ends in %r, not the release program"
          % named, command)
    if not os.path.samefile(os.path.dirname(os.path.join(source_dir, named)),
                            build_dir):
        print("note: not the release tree; its program stands for the "
              "README's command")
        command = shlex.quote(program)
    with tempfile.TemporaryDirectory(prefix="student-records-tty-") as where:
        traps, mark = path_with_trap(where)
        command, hidden = hiding(command)
        pane = Pane(where, command, cwd=source_dir, width=120, height=60,
                    wait=FIRST_RUN_WAIT,
                    env={"PATH": traps + os.pathsep + os.environ["PATH"]})
        try:
            pane.converse(FIRST_SESSION)
            status = pane.wait_for_end()
            rows, text = screen_rows(pane), pane.text()
        finally:
            pane.close()
        check(not os.path.exists(mark), "something ran luit", text)
    check_banner(text)
    with open(os.path.join(source_dir, "doc", "first-session.txt"),
              encoding="utf-8") as f:
        expected = f.read().splitlines()
    # What the build wrote comes first.
    shown = rows[len(rows) - len(expected):]
    if not same_but_date(shown, expected):
        raise Failure("the README's first command does not show "
                      "doc/first-session.txt's screen:\n%s" % "\n".join(rows))
    check(status == 0, "exit status %d after quit" % status, text)
    print("ok: the README's first command at 120 columns, no luit run%s"
          % (", luit and xfonts-encodings hidden" if hidden else ""))


def typed_session(program):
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
        pane = Pane(where, shlex.quote(program), width=80)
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
    program = os.environ.get("STUDENT_RECORDS", "")
    source_dir = os.environ.get("STUDENT_RECORDS_SOURCE_DIR", "")
    build_dir = os.environ.get("STUDENT_RECORDS_BUILD_DIR", "")
    if not shutil.which("tmux"):
        print("skipped: tmux missing")
        return SKIPPED
    if not (program and source_dir and build_dir):
        print("FAILED: STUDENT_RECORDS, STUDENT_RECORDS_SOURCE_DIR "
              "and STUDENT_RECORDS_BUILD_DIR must be set")
        return 1
    try:
        first_run(source_dir, build_dir, program)
        typed_session(program)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    print("ok: the first run and a session typed in Chinese read well on a "
          "UTF-8 terminal")
    return 0


if __name__ == "__main__":
    sys.exit(main())
