"""How the launcher starts the program, case by case (the first argument):

pipe     standard input and output are pipes: the launcher's output and exit
         status are the program's own, byte for byte, in a session that
         saves Chinese records and in one that ends inside a dialogue.
gbk      a terminal (a pseudo-terminal here) with a GBK locale: the program
         writes its GBK bytes to it directly, with no converter between.
no-luit  a UTF-8 terminal, then an ASCII one, and no luit on the PATH: one
         line on standard error says how to install it (in Chinese and
         English, in English alone on ASCII), and the program runs directly.
installed
         what `cmake --install` puts in a fresh prefix: bin/student_records
         is the launcher and finds the program where it was installed (the
         pipe case again), answers its own options, and the manual pages
         are in place.

Run by CTest with STUDENT_RECORDS (the program),
STUDENT_RECORDS_LAUNCHER (its launcher in the build tree) and, for the
installed case, STUDENT_RECORDS_BUILD_DIR, STUDENT_RECORDS_VERSION and
CMAKE_COMMAND. Exits 77
(skipped) where a tool the case needs is missing.
"""

import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import harness  # noqa: E402
import launcher_options  # noqa: E402

SKIPPED = 77
WAIT = 20

SESSION = ("creat\n1 张三 20 男 2000-01-01 北京路 13800138000 88.5\n"
           "2 李四 19 女 2001-12-31 上海路 021-5555 95\n0\n"
           "show\nsaved\n1\nhelp\nquit\n")


class Failure(Exception):
    pass


def run(command, input_bytes, cwd, env=None):
    return subprocess.run(command, input=input_bytes, cwd=cwd, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=WAIT)


def case_pipe(program, launcher):
    sessions = (harness.typed(SESSION),
                # Ends inside creat: exit status 1.
                harness.typed("creat\n1 张三\n"))
    for session in sessions:
        results = []
        for command in (program, launcher):
            with tempfile.TemporaryDirectory(prefix="student-records-") as d:
                result = run([command], session, d)
                report = None
                if os.path.exists(os.path.join(d, "backup.txt")):
                    with open(os.path.join(d, "backup.txt"), "rb") as f:
                        report = f.read()
                # The save line names the directory, which differs.
                stdout = result.stdout.replace(
                    os.path.realpath(d).encode(), b"<dir>")
                results.append((stdout, result.returncode, report))
        if results[0] != results[1]:
            raise Failure("on pipes the launcher gave %r, the program %r"
                          % (results[1], results[0]))
    return "on pipes the launcher's bytes and status are the program's"


class Terminal:
    """The launcher on a pseudo-terminal: what it writes there is read as
    bytes, and what it reads is typed once its question is shown."""

    def __init__(self, launcher, env, cwd):
        self.master, slave = pty.openpty()
        # The program's bytes as it wrote them: no CR put before each LF.
        attributes = termios.tcgetattr(slave)
        attributes[1] &= ~termios.OPOST
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        self.output = b""
        self.process = subprocess.Popen(
            [launcher], stdin=slave, stdout=slave, stderr=subprocess.PIPE,
            cwd=cwd, env=env, start_new_session=True)
        os.close(slave)

    def read_until(self, wanted):
        deadline = time.monotonic() + WAIT
        while wanted not in self.output:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("waited %d s for %r; the terminal shows %r"
                              % (WAIT, wanted, self.output))
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.master, 4096)
                except OSError:  # the other side is closed
                    chunk = b""
                if not chunk:
                    raise Failure("the terminal closed before %r; it shows "
                                  "%r" % (wanted, self.output))
                self.output += chunk

    def type(self, text):
        os.write(self.master, text)

    def finish(self):
        """Waits for the end; gives the exit status and standard error."""
        try:
            _, stderr = self.process.communicate(timeout=WAIT)
        finally:
            if self.process.poll() is None:
                self.process.kill()
            os.close(self.master)
        return self.process.returncode, stderr


def direct_session(launcher, env):
    """A short session on a terminal; what it showed must be the program's
    own GBK bytes (luit would have turned them into UTF-8)."""
    with tempfile.TemporaryDirectory(prefix="student-records-") as d:
        terminal = Terminal(launcher, env, d)
        try:
            terminal.read_until(harness.gbk(harness.FIRST_PROMPT))
            terminal.type(b"quit\r")
            terminal.read_until(harness.gbk(harness.FAREWELL))
        finally:
            status, stderr = terminal.finish()
    if harness.gbk(harness.TIP) not in terminal.output:
        raise Failure("no GBK banner; the terminal shows %r" % terminal.output)
    if status != 0:
        raise Failure("exit status %d after quit" % status)
    return stderr


def case_gbk(program, launcher):
    del program
    available = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE,
                               text=True).stdout.lower().split()
    if "zh_cn.gbk" not in available:
        return None
    env = dict(os.environ, LC_ALL="zh_CN.GBK")
    stderr = direct_session(launcher, env)
    if stderr:
        raise Failure("the launcher wrote %r to standard error" % stderr)
    return "on a GBK terminal the program writes to it directly"


def case_no_luit(program, launcher):
    del program
    # The line is in Chinese and English on a UTF-8 terminal, in English
    # alone where the terminal has no Chinese (the C locale's ASCII).
    outcomes = []
    for locale, chinese in (("C.UTF-8", "请安装 luit"), ("C", None)):
        # A PATH that holds what the launcher uses, luit left out.
        with tempfile.TemporaryDirectory(
                prefix="student-records-path-") as tools:
            for tool in ("dirname", "readlink", "locale", "mktemp", "rm",
                         "cat", "iconv", "grep"):
                found = shutil.which(tool)
                if found:
                    os.symlink(found, os.path.join(tools, tool))
            env = dict(os.environ, LC_ALL=locale, PATH=tools)
            stderr = direct_session(launcher, env)
        lines = stderr.decode("utf-8", errors="replace").splitlines()
        if (len(lines) != 1
                or "apt-get install --no-remove luit" not in lines[0]
                or (chinese is not None and chinese not in lines[0])
                or (chinese is None and not stderr.isascii())):
            raise Failure("in %s standard error holds %r, not one line on "
                          "how to install luit" % (locale, stderr))
        outcomes.append(lines[0])
    return "without luit one line says how to install it: %s" % " | ".join(
        outcomes)


def case_installed(program, launcher):
    del launcher
    build_dir = os.environ["STUDENT_RECORDS_BUILD_DIR"]
    with tempfile.TemporaryDirectory(prefix="student-records-root-") as root:
        result = subprocess.run(
            [os.environ["CMAKE_COMMAND"], "--install", build_dir, "--prefix",
             root], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            timeout=WAIT)
        if result.returncode != 0:
            raise Failure("cmake --install failed: %s"
                          % result.stdout.decode(errors="replace"))
        for page in ("share/man/man1/student_records.1",
                     "share/man/zh_CN/man1/student_records.1"):
            page = os.path.join(root, page)
            if not (os.path.isfile(page) or os.path.isfile(page + ".gz")):
                raise Failure("no %s in the installed files" % page)
        installed = os.path.join(root, "bin", "student_records")
        case_pipe(program, installed)
        try:
            launcher_options.check([installed],
                                   os.environ["STUDENT_RECORDS_VERSION"])
        except launcher_options.Failure as failure:
            raise Failure("installed: %s" % failure)
    return ("the installed launcher runs the installed program and answers "
            "its options")


CASES = {"pipe": case_pipe, "gbk": case_gbk, "no-luit": case_no_luit,
         "installed": case_installed}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        print("usage: launcher_choice.py %s" % "|".join(CASES))
        return 2
    program = os.environ.get("STUDENT_RECORDS", "")
    launcher = os.environ.get("STUDENT_RECORDS_LAUNCHER", "")
    if not (program and launcher):
        print("FAILED: STUDENT_RECORDS and STUDENT_RECORDS_LAUNCHER must be "
              "set")
        return 1
    try:
        outcome = CASES[sys.argv[1]](program, launcher)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    if outcome is None:
        print("skipped: no zh_CN.GBK locale (scripts/install-deps makes it)")
        return SKIPPED
    print("ok:", outcome)
    return 0


if __name__ == "__main__":
    sys.exit(main())
