"""What the program means to write is the same on a pipe and on a terminal:
one session, run once on pipes and once on a pseudo-terminal, must give the
same GBK bytes once the terminal's encoding is taken back to GBK.

The terminal is 80 columns wide, without echo and without the terminal's
own CR before LF, so that what it receives is the program's output alone:
- in a UTF-8 locale, what is typed is UTF-8 and the output, read as UTF-8
  and written as GBK, must be the pipe's bytes;
- in the zh_CN.GBK locale, what is typed and what is written are GBK, and
  the output must be the pipe's bytes exactly;
- with --help, the usage text likewise.

Run by CTest with STUDENT_RECORDS set to the program. Exits 77 (skipped)
off Linux, 1 on a failure, 0 when all is well; the GBK case is left out
where the zh_CN.GBK locale is missing.
"""

import os
import pty
import select
import subprocess
import sys
import tempfile
import termios
import time

SKIPPED = 77
WAIT = 20

SESSION = ("creat\n1 张三 20 男 2000-01-01 北京路 13800138000 88.5\n"
           "2 欧阳小红 19 女 2001-12-31 上海市浦东新区 021-5555 95\n0\n"
           "show\nsearch\nname\n张三\nadd\n3 王五 21 男 1999-09-09 广州路 "
           "020-8888 75\nhelp\nquit\n")


class Failure(Exception):
    pass


def environment(locale):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith("LC_") and key != "LANG"}
    env["LC_ALL"] = locale
    return env


def on_pipes(program, arguments, typed, where):
    return subprocess.run([program] + arguments, input=typed,
                          stdout=subprocess.PIPE, cwd=where,
                          env=environment("C.UTF-8"), timeout=WAIT).stdout


def on_terminal(program, arguments, typed, locale, where):
    """The program's output on a terminal of 80 columns, `typed` sent to it
    a line at a time."""
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.ONLCR        # oflag
    attributes[3] &= ~(termios.ECHO | termios.ECHONL)  # lflag
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    termios.tcsetwinsize(slave, (24, 80))
    child = subprocess.Popen([program] + arguments, stdin=slave,
                             stdout=slave, stderr=subprocess.DEVNULL,
                             cwd=where, env=environment(locale),
                             start_new_session=True)
    os.close(slave)
    os.write(master, typed)
    output = b""
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.2)
        if not ready:
            if child.poll() is not None:
                break
            continue
        try:
            piece = os.read(master, 65536)
        except OSError:  # EIO: the terminal's last writer has gone
            break
        if not piece:
            break
        output += piece
    os.close(master)
    child.wait(timeout=WAIT)
    return output


def compare(name, piped, shown):
    if piped != shown:
        at = next((i for i, (a, b) in enumerate(zip(piped, shown)) if a != b),
                  min(len(piped), len(shown)))
        raise Failure("%s: the terminal's bytes differ from the pipe's at "
                      "%d: %r against %r" % (name, at, shown[at:at + 60],
                                             piped[at:at + 60]))
    print("ok: %s" % name)


def main():
    program = os.environ.get("STUDENT_RECORDS", "")
    if not sys.platform.startswith("linux") or not program:
        print("skipped: a Linux terminal test, with STUDENT_RECORDS set")
        return SKIPPED
    locales = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE,
                             text=True).stdout.lower().split()
    try:
        for arguments, session in (([], SESSION), (["--help"], "")):
            with tempfile.TemporaryDirectory(
                    prefix="student-records-pty-") as where:
                piped = on_pipes(program, arguments,
                                 session.encode("gbk"), where)
                utf8 = on_terminal(program, arguments,
                                   session.encode("utf-8"), "C.UTF-8", where)
                compare("%s in UTF-8" % (arguments or "a session"), piped,
                        utf8.decode("utf-8").encode("gbk"))
                if "zh_cn.gbk" in locales:
                    gbk = on_terminal(program, arguments,
                                      session.encode("gbk"), "zh_CN.GBK",
                                      where)
                    compare("%s in GBK" % (arguments or "a session"), piped,
                            gbk)
                else:
                    print("left out: the zh_CN.GBK locale is missing")
    except (Failure, UnicodeError) as failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
