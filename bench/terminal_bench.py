#!/usr/bin/env python3
"""The 10,000-row table on a real terminal: the restore of N records (which
lists their table) and a show, in a tmux pane of a given width in a UTF-8
locale, timed from the pane's start until tmux has drawn the end of the
run.

    python3 bench/terminal_bench.py --baseline ../before/build/release/student_records

The program and the baseline (and, with --luit, the baseline under
`luit -encoding GBK`, as its launcher ran it) take turns in each round, so
that a machine that gets busier slows them alike. The session is typed
into the pane once the first prompt shows, so that both standard streams
are the terminal, as a user's are. Prints the median and
the spread of each, in seconds. Needs tmux (and luit for --luit). Not a
test.
"""

import argparse
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sessions  # noqa: E402

SESSION = ("backup", "2", "show", "quit")
# Written after the program ends: once the pane shows it, tmux has drawn
# everything before it.
END = "bench-run-ended"


def run_once(command, n, width, where):
    sessions.write_data_file(n, os.path.join(where, "students.csv"))
    socket = os.path.join(where, "tmux.socket")
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("TMUX", None)

    def tmux(*arguments):
        return subprocess.run(["tmux", "-u", "-S", socket] + list(arguments),
                              env=env, check=True, stdout=subprocess.PIPE
                              ).stdout

    start = time.monotonic()
    tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y",
         "50", "-c", where, "%s; echo %s; sleep 60" % (command, END))
    try:
        # Typed once the program reads: luit would lose keys typed before.
        while b"[creat] ->" not in tmux("capture-pane", "-p"):
            time.sleep(0.005)
        for answer in SESSION:
            tmux("send-keys", "-l", answer)
            tmux("send-keys", "Enter")
        while END.encode() not in tmux("capture-pane", "-p"):
            time.sleep(0.005)
        return time.monotonic() - start
    finally:
        subprocess.run(["tmux", "-S", socket, "kill-server"], env=env,
                       stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(
        HERE, "..", "build", "release", "student_records"))
    parser.add_argument("--baseline", default=None)
    parser.add_argument("--luit", action="store_true",
                        help="also the baseline under luit")
    parser.add_argument("--n", type=int, default=10000)
    parser.add_argument("--width", type=int, default=120)
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    commands = {"program": shlex.quote(os.path.abspath(args.program))}
    if args.baseline:
        baseline = shlex.quote(os.path.abspath(args.baseline))
        commands["baseline"] = baseline
        if args.luit:
            commands["baseline under luit"] = \
                "luit -encoding GBK -- " + baseline
    times = {name: [] for name in commands}
    for _ in range(args.rounds):
        for name, command in commands.items():
            with tempfile.TemporaryDirectory(prefix="student-records-tb-") \
                    as where:
                times[name].append(run_once(command, args.n, args.width,
                                            where))
    print("N=%d, %d columns, %d rounds" % (args.n, args.width, args.rounds))
    for name, values in times.items():
        print("%-20s median %.3f s  (min %.3f, max %.3f)"
              % (name, statistics.median(values), min(values), max(values)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
