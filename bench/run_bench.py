"""Speed and memory benchmark of student_records over long sessions.

For each N and each session of sessions.py, runs the program in a fresh
temporary working directory with the session on a pipe and its output read
from a pipe (read in full, then dropped), and next to it the cat floor: cat
fed the same input on a pipe with its output read from a pipe, plus cat of a
file of the program's output size into a pipe read the same way.

The machine is shared and noisy, so no absolute time is judged. The program
and the floor alternate round by round (at least 7 rounds); each round gives
the ratio of the program's time to the floor's (the sum of the two cat
runs), and the figure reported is the median of those per-round ratios.
Also reported: the median times, time per record, CPU time (user and
system), and the peak resident memory of the program (its ru_maxrss, as GNU
time reports it) per record.

With --baseline, a second build (the program before a change) runs in the
same rounds, the three runs of a round in turn in each order; each round
then also gives the ratios of the program's time and CPU time to the
baseline's, reported as medians. Both builds' outputs (and the create
session's backup.txt) must be the same bytes.

Usage: python3 run_bench.py [--program PATH] [--baseline PATH]
                            [--sizes 5000,10000,30000,100000,1000000]
                            [--rounds 7] [--sessions create,add,restore,shows]
"""

import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
import sessions  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PROGRAM = os.path.join(HERE, "..", "build", "release",
                               "student_records")
FAREWELL = "感谢使用o(∩_∩)o 哈哈\r\n".encode("gbk")
CHUNK = 1 << 20

# The child's peak resident memory comes from GNU time (Debian package
# `time`), not from wait4 here: a child forked from this Python process
# counts the parent's resident pages until it calls exec, so its ru_maxrss
# would never be below the runner's own. GNU time is small, and forks the
# program itself.
GNU_TIME = "/usr/bin/time"

# The targets the figures are held against, at the largest N.
TARGET_N = 1000000
# Median ratio to the cat floor: within 15% of what the build with helper
# threads measured (create 2.17, add 1.86, restore 1.61); a UTF-8 file's
# restore within 3 times its floor, a UTF-16 file's within 2 times.
CAT_FACTORS = {"create": 2.17 * 1.15, "add": 1.86 * 1.15,
               "restore": 1.61 * 1.15, "restore_utf8": 3.0,
               "restore_utf16": 2.0}
BYTES_PER_RECORD = 232    # peak resident memory / N at the largest N
FLAT_FACTOR = 1.0         # time per record, largest N against 10,000
FLAT_FROM = (10000, 100000)  # the first of these measured is the base
# Against --baseline, the 20 shows: up to this N less time and less CPU;
# above it at most SHOWS_SLOWER times the time, and less CPU.
SHOWS_SMALL_N = 30000
SHOWS_SLOWER = 1.15
MIN_ROUNDS = 7


def _feed(fd, path):
    """Writes the file at `path` to the pipe `fd`, then closes it."""
    try:
        with open(path, "rb", buffering=0) as f:
            while True:
                chunk = f.read(CHUNK)
                if not chunk:
                    break
                view = memoryview(chunk)
                while view:
                    view = view[os.write(fd, view):]
    except BrokenPipeError:
        pass  # the reader ended early; its status tells
    finally:
        os.close(fd)


def run_piped(argv, input_path, cwd):
    """Runs `argv` in `cwd`; `input_path` (or nothing) on a stdin pipe,
    stdout read from a pipe. Gives (seconds, output bytes, status,
    peak RSS in bytes, CPU seconds)."""
    rss_path = os.path.join(cwd, ".peak-rss")
    out_r, out_w = os.pipe()
    in_r = in_w = None
    if input_path is not None:
        in_r, in_w = os.pipe()
    buffer = bytearray(CHUNK)
    total = 0
    start = time.perf_counter()
    proc = subprocess.Popen(
        [GNU_TIME, "-f", "%M", "-o", rss_path] + argv,
        stdin=in_r if in_r is not None else subprocess.DEVNULL,
        stdout=out_w,
        cwd=cwd,
        close_fds=True,
    )
    os.close(out_w)
    feeder = None
    if in_r is not None:
        os.close(in_r)
        feeder = threading.Thread(target=_feed, args=(in_w, input_path))
        feeder.start()
    while True:
        n = os.readv(out_r, [buffer])
        if n == 0:
            break
        total += n
    # GNU time's own usage with that of the program it waited for: the
    # program's CPU time, to the microsecond.
    _, wait_status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(wait_status)
    status = proc.returncode
    cpu = usage.ru_utime + usage.ru_stime
    os.close(out_r)
    if feeder is not None:
        feeder.join()
    with open(rss_path) as f:
        peak_kib = int(f.read().split()[-1])
    return seconds, total, status, peak_kib * 1024, cpu


def _run_dir(work, data_path, name=None):
    """A fresh working directory, `name` in `work` or one of its own; with
    `data_path`, holding it as the data file (a hard link: no copy to wait
    for)."""
    if name is None:
        run_dir = tempfile.mkdtemp(dir=work)
    else:
        run_dir = os.path.join(work, name)
        os.mkdir(run_dir)
    if data_path is not None:
        os.link(data_path, os.path.join(run_dir, sessions.DATA_FILE))
    return run_dir


def _same_files(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(CHUNK), fb.read(CHUNK)
            if x != y:
                return False
            if not x:
                return True


def _check_session(program, kind, n, input_path, work, data_path, tag=""):
    """One untimed run with the output to a file: checks that the session did
    its work, warms the caches, and gives the output size, a file of it and
    the report the create session saved (None for the others)."""
    out_path = os.path.join(work, f"{kind}-{n}{tag}.out")
    report_path = None
    # The same directory for both builds, since the output names it; its
    # name as long as mkdtemp's, so the timed runs write as many bytes.
    run_dir = _run_dir(work, data_path, "tmp" + kind[:8].ljust(8, "_"))
    with open(input_path, "rb") as stdin, open(out_path, "wb") as stdout:
        status = subprocess.call([program], stdin=stdin, stdout=stdout,
                                 cwd=run_dir)
    size = os.path.getsize(out_path)
    with open(out_path, "rb") as f:
        f.seek(max(0, size - len(FAREWELL)))
        tail = f.read()
    if status != 0 or tail != FAREWELL:
        raise SystemExit(f"{kind} N={n}: the session did not end with quit "
                         f"(status {status})")
    if kind == "create":
        report_path = os.path.join(work, f"{kind}-{n}{tag}.report")
        os.replace(os.path.join(run_dir, "backup.txt"), report_path)
        with open(report_path, "rb") as f:
            lines = sum(chunk.count(b"\n") for chunk in iter(
                lambda: f.read(CHUNK), b""))
        # Header, rule and one line per record; the closing rule has none.
        if lines != n + 2:
            raise SystemExit(f"create N={n}: backup.txt has {lines} lines")
    if kind in sessions.FROM_DATA_FILE:
        restored = f"恢复成功,共{n}条记录.\r\n".encode("gbk")
        with open(out_path, "rb") as f:
            if restored not in f.read(1 << 16):
                raise SystemExit(f"restore N={n}: the records were not "
                                 "restored")
    shutil.rmtree(run_dir)
    return size, out_path, report_path


def _one_run(argv, input_path, work, out_size, data_path=None):
    run_dir = _run_dir(work, data_path)
    seconds, total, status, peak, cpu = run_piped(argv, input_path, run_dir)
    shutil.rmtree(run_dir)
    if status != 0:
        raise SystemExit(f"{argv[0]} ended with status {status}")
    if out_size is not None and total != out_size:
        raise SystemExit(f"{argv[0]} wrote {total} bytes, not {out_size}")
    return seconds, peak, cpu


def _median(values):
    return statistics.median(values) if values else None


def measure(program, kind, n, work, rounds, baseline=None):
    input_path = os.path.join(work, f"{kind}-{n}.in")
    sessions.write_session(kind, n, input_path)
    # The restore reads its records from the data file, not from the pipe:
    # its floor is cat of that file.
    data_path = None
    if kind in sessions.FROM_DATA_FILE:
        data_path = os.path.join(work, f"{kind}-{n}.csv")
        sessions.write_data_file(n, data_path,
                                 form=sessions.DATA_FORMS.get(kind, "gbk"))
    floor_input = data_path or input_path
    in_size = os.path.getsize(floor_input)
    out_size, out_path, report_path = _check_session(
        program, kind, n, input_path, work, data_path)
    same_bytes = None
    if baseline is not None:
        base_size, base_out, base_report = _check_session(
            baseline, kind, n, input_path, work, data_path, ".baseline")
        same_bytes = base_size == out_size and _same_files(out_path, base_out)
        if report_path is not None:
            same_bytes = same_bytes and _same_files(report_path, base_report)
            os.remove(base_report)
        os.remove(base_out)
        if not same_bytes:
            raise SystemExit(f"{kind} N={n}: the two builds wrote different "
                             "bytes")
    if report_path is not None:
        os.remove(report_path)
    cat = shutil.which("cat")
    times, rss, cpus, cat_ins, cat_outs, ratios = [], [], [], [], [], []
    base_times, base_cpus, base_rss, time_ratios, cpu_ratios = \
        [], [], [], [], []

    def run_program():
        seconds, peak, cpu = _one_run([program], input_path, work, out_size,
                                      data_path)
        times.append(seconds)
        rss.append(peak)
        cpus.append(cpu)

    def run_baseline():
        seconds, peak, cpu = _one_run([baseline], input_path, work, out_size,
                                      data_path)
        base_times.append(seconds)
        base_rss.append(peak)
        base_cpus.append(cpu)

    def run_floor():
        cat_ins.append(_one_run([cat], floor_input, work, in_size)[0])
        cat_outs.append(_one_run([cat, out_path], None, work, out_size)[0])

    runs = [run_program, run_floor]
    if baseline is not None:
        runs.insert(1, run_baseline)
    for round_number in range(rounds):
        # The runs side by side, each going first in turn and the order
        # reversed every other round, so that a slow spell of the machine
        # weighs on all of them.
        order = runs[round_number % len(runs):] + \
            runs[:round_number % len(runs)]
        if round_number // len(runs) % 2 == 1:
            order.reverse()
        for run in order:
            run()
        floor = cat_ins[-1] + cat_outs[-1]
        ratios.append(times[-1] / floor)
        if baseline is not None:
            time_ratios.append(times[-1] / base_times[-1])
            cpu_ratios.append(cpus[-1] / base_cpus[-1])
    os.remove(input_path)
    os.remove(out_path)
    if data_path is not None:
        os.remove(data_path)
    return {
        "session": kind, "n": n, "in_bytes": in_size, "out_bytes": out_size,
        "seconds": statistics.median(times), "rss": statistics.median(rss),
        "cpu": statistics.median(cpus),
        "cat_in": statistics.median(cat_ins),
        "cat_out": statistics.median(cat_outs),
        "ratio": statistics.median(ratios),
        "ratio_low": min(ratios), "ratio_high": max(ratios),
        "base_seconds": _median(base_times), "base_cpu": _median(base_cpus),
        "base_rss": _median(base_rss),
        "time_ratio": _median(time_ratios), "cpu_ratio": _median(cpu_ratios),
        "base_ratio": _median([t / (i + o) for t, i, o in zip(
            base_times, cat_ins, cat_outs)]),
        "same_bytes": same_bytes,
    }


def baseline_rss(program, work, repeat):
    path = os.path.join(work, "quit.in")
    with open(path, "wb") as f:
        f.write(b"quit\n")
    rss = statistics.median(
        _one_run([program], path, work, None)[1] for _ in range(repeat))
    os.remove(path)
    return rss


def machine():
    model = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return (f"{platform.system()} {platform.release()}, {os.cpu_count()} "
            f"CPUs, {model}")


def commit():
    """The checkout's commit, read without touching its index."""
    try:
        return subprocess.run(
            ["git", "-C", HERE, "rev-parse", "--short", "HEAD"],
            capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def report(rows, base, program, baseline, rounds, work):
    print(f"Machine: {machine()}")
    print(f"Program: {os.path.realpath(program)} (checkout at {commit()}); "
          f"{rounds} rounds, program and cat floor alternating; working "
          f"directories under {os.path.dirname(work)}")
    if baseline is not None:
        print(f"Baseline: {os.path.realpath(baseline)}, in the same rounds; "
              "its output the same bytes in every session")
    print(f"Peak RSS of an empty run (quit only): {base / 1024:.0f} KiB")
    print()
    print("| session | N | input MB | output MB | x cat (median) | "
          "x cat (range) | us/record | CPU s | peak RSS MiB | "
          "bytes/record |")
    print("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|")
    for r in rows:
        print(f"| {r['session']} | {r['n']:,} | {r['in_bytes'] / 1e6:.1f} | "
              f"{r['out_bytes'] / 1e6:.1f} | {r['ratio']:.2f} | "
              f"{r['ratio_low']:.2f}-{r['ratio_high']:.2f} | "
              f"{r['seconds'] / r['n'] * 1e6:.2f} | {r['cpu']:.3f} | "
              f"{r['rss'] / 2**20:.1f} | {r['rss'] / r['n']:,.0f} |")
    print()
    verdicts = []
    by_key = {(r["session"], r["n"]): r for r in rows}
    if baseline is not None:
        print("| session | N | x cat before | x cat now | time now/before | "
              "CPU now/before | CPU s before | CPU s now | bytes/record "
              "before, now |")
        print("|---|--:|--:|--:|--:|--:|--:|--:|--:|")
        for r in rows:
            print(f"| {r['session']} | {r['n']:,} | {r['base_ratio']:.2f} | "
                  f"{r['ratio']:.2f} | {r['time_ratio']:.2f} | "
                  f"{r['cpu_ratio']:.2f} | {r['base_cpu']:.3f} | "
                  f"{r['cpu']:.3f} | {r['base_rss'] / r['n']:,.0f}, "
                  f"{r['rss'] / r['n']:,.0f} |")
        print()
        for r in rows:
            if r["session"] != "shows":
                continue
            slower = 1.0 if r["n"] <= SHOWS_SMALL_N else SHOWS_SLOWER
            verdicts.append((
                f"shows at N={r['n']:,}: {r['time_ratio']:.2f} x the "
                f"baseline's time (target "
                f"{'<' if slower == 1.0 else '<='} {slower}), "
                f"{r['cpu_ratio']:.2f} x its CPU (target < 1)",
                (r["time_ratio"] < 1.0 if slower == 1.0
                 else r["time_ratio"] <= slower) and r["cpu_ratio"] < 1.0))
    largest = max(r["n"] for r in rows)
    if largest < TARGET_N:
        print(f"The targets against the floor are judged at N={TARGET_N:,}.")
    else:
        for kind in sorted({r["session"] for r in rows}):
            r = by_key.get((kind, largest))
            if not r:
                continue
            limit = CAT_FACTORS.get(kind)
            if limit is not None:
                verdicts.append((f"{kind} at N={largest:,}: {r['ratio']:.2f} "
                                 f"x the cat floor (target <= {limit:.2f})",
                                 r["ratio"] <= limit))
            per = r["rss"] / r["n"]
            verdicts.append((f"{kind} at N={largest:,}: {per:.0f} "
                             f"bytes/record (target <= {BYTES_PER_RECORD})",
                             per <= BYTES_PER_RECORD))
            small = next((by_key[(kind, m)] for m in FLAT_FROM
                          if (kind, m) in by_key), None)
            if small and largest > small["n"]:
                ratio = ((r["seconds"] / r["n"])
                         / (small["seconds"] / small["n"]))
                verdicts.append((f"{kind}: time per record at N={largest:,} "
                                 f"is {ratio:.2f} x N={small['n']:,} (target "
                                 f"<= {FLAT_FACTOR})", ratio <= FLAT_FACTOR))
    for text, ok in verdicts:
        print(f"{'met   ' if ok else 'MISSED'} {text}")
    return all(ok for _, ok in verdicts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=DEFAULT_PROGRAM)
    parser.add_argument("--baseline", default=None,
                        help="a build to compare with, run in the same rounds")
    parser.add_argument("--sizes", default="5000,10000,30000,100000,1000000")
    parser.add_argument("--rounds", type=int, default=MIN_ROUNDS)
    parser.add_argument("--sessions", default=",".join(sessions.SESSIONS))
    parser.add_argument("--workdir", default=None,
                        help="where the temporary directories are made "
                        "(default: the system's temporary directory)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    baseline = os.path.abspath(args.baseline) if args.baseline else None
    if baseline is not None and not os.access(baseline, os.X_OK):
        raise SystemExit(f"no baseline program at {baseline}")
    if not os.access(GNU_TIME, os.X_OK):
        raise SystemExit(f"{GNU_TIME} is missing: apt-get install time")
    if not os.access(program, os.X_OK):
        raise SystemExit(f"no program at {program}; build the release preset "
                         "or give --program")
    if args.rounds < MIN_ROUNDS:
        raise SystemExit(f"at least {MIN_ROUNDS} rounds")
    sizes = [int(s.replace("_", "")) for s in args.sizes.split(",")]
    kinds = args.sessions.split(",")
    with tempfile.TemporaryDirectory(prefix="records-bench-",
                                     dir=args.workdir) as work:
        base = baseline_rss(program, work, 3)
        rows = []
        for n in sizes:
            for kind in kinds:
                rows.append(measure(program, kind, n, work, args.rounds,
                                    baseline))
                print(f"  done: {kind} N={n:,}", file=sys.stderr, flush=True)
        ok = report(rows, base, program, baseline, args.rounds, work)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
