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
Also reported: the median times, time per record, and the peak resident
memory of the program (its ru_maxrss, as GNU time reports it) per record.

Usage: python3 run_bench.py [--program PATH] [--sizes 1000,100000,1000000]
                            [--rounds 7] [--sessions create,add]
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
# Median ratio to the cat floor.
CAT_FACTORS = {"create": 2.5, "add": 3.0, "restore": 3.0,
               "restore_utf8": 3.0}
BYTES_PER_RECORD = 232    # peak resident memory / N at the largest N
FLAT_FACTOR = 1.0         # time per record, largest N against 100,000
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
    peak RSS in bytes)."""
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
    status = proc.wait()
    seconds = time.perf_counter() - start
    os.close(out_r)
    if feeder is not None:
        feeder.join()
    with open(rss_path) as f:
        peak_kib = int(f.read().split()[-1])
    return seconds, total, status, peak_kib * 1024


def _run_dir(work, data_path):
    """A fresh working directory; with `data_path`, holding it as the data
    file (a hard link: no copy to wait for)."""
    run_dir = tempfile.mkdtemp(dir=work)
    if data_path is not None:
        os.link(data_path, os.path.join(run_dir, sessions.DATA_FILE))
    return run_dir


def _check_session(program, kind, n, input_path, work, data_path):
    """One untimed run with the output to a file: checks that the session did
    its work, warms the caches, and gives the output size and a file of it."""
    out_path = os.path.join(work, f"{kind}-{n}.out")
    run_dir = _run_dir(work, data_path)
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
        with open(os.path.join(run_dir, "backup.txt"), "rb") as f:
            lines = sum(chunk.count(b"\n") for chunk in iter(
                lambda: f.read(CHUNK), b""))
        # Header, rule and one line per record; the closing rule has none.
        if lines != n + 2:
            raise SystemExit(f"create N={n}: backup.txt has {lines} lines")
    if kind in sessions.RESTORES:
        restored = f"恢复成功,共{n}条记录.\r\n".encode("gbk")
        with open(out_path, "rb") as f:
            if restored not in f.read(1 << 16):
                raise SystemExit(f"restore N={n}: the records were not "
                                 "restored")
    shutil.rmtree(run_dir)
    return size, out_path


def _one_run(argv, input_path, work, out_size, data_path=None):
    run_dir = _run_dir(work, data_path)
    seconds, total, status, peak = run_piped(argv, input_path, run_dir)
    shutil.rmtree(run_dir)
    if status != 0:
        raise SystemExit(f"{argv[0]} ended with status {status}")
    if out_size is not None and total != out_size:
        raise SystemExit(f"{argv[0]} wrote {total} bytes, not {out_size}")
    return seconds, peak


def measure(program, kind, n, work, rounds):
    input_path = os.path.join(work, f"{kind}-{n}.in")
    sessions.write_session(kind, n, input_path)
    # The restore reads its records from the data file, not from the pipe:
    # its floor is cat of that file.
    data_path = None
    if kind in sessions.RESTORES:
        data_path = os.path.join(work, f"{kind}-{n}.csv")
        sessions.write_data_file(n, data_path,
                                 utf8=kind == "restore_utf8")
    floor_input = data_path or input_path
    in_size = os.path.getsize(floor_input)
    out_size, out_path = _check_session(program, kind, n, input_path, work,
                                        data_path)
    cat = shutil.which("cat")
    times, rss, cat_ins, cat_outs, ratios = [], [], [], [], []
    for round_number in range(rounds):
        # Program and floor side by side, in turn first, so that a slow
        # spell of the machine weighs on both.
        def run_program():
            seconds, peak = _one_run([program], input_path, work, out_size,
                                     data_path)
            times.append(seconds)
            rss.append(peak)

        def run_floor():
            cat_ins.append(_one_run([cat], floor_input, work, in_size)[0])
            cat_outs.append(_one_run([cat, out_path], None, work,
                                     out_size)[0])

        if round_number % 2 == 0:
            run_program()
            run_floor()
        else:
            run_floor()
            run_program()
        ratios.append(times[-1] / (cat_ins[-1] + cat_outs[-1]))
    os.remove(input_path)
    os.remove(out_path)
    if data_path is not None:
        os.remove(data_path)
    return {
        "session": kind, "n": n, "in_bytes": in_size, "out_bytes": out_size,
        "seconds": statistics.median(times), "rss": statistics.median(rss),
        "cat_in": statistics.median(cat_ins),
        "cat_out": statistics.median(cat_outs),
        "ratio": statistics.median(ratios),
        "ratio_low": min(ratios), "ratio_high": max(ratios),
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


def report(rows, base, program, rounds, work):
    print(f"Machine: {machine()}")
    print(f"Program: {os.path.realpath(program)} (checkout at {commit()}); "
          f"{rounds} rounds, program and cat floor alternating; working "
          f"directories under {os.path.dirname(work)}")
    print(f"Peak RSS of an empty run (quit only): {base / 1024:.0f} KiB")
    print()
    print("| session | N | input MB | output MB | x cat (median) | "
          "x cat (range) | us/record | peak RSS MiB | bytes/record |")
    print("|---|--:|--:|--:|--:|--:|--:|--:|--:|")
    for r in rows:
        print(f"| {r['session']} | {r['n']:,} | {r['in_bytes'] / 1e6:.1f} | "
              f"{r['out_bytes'] / 1e6:.1f} | {r['ratio']:.2f} | "
              f"{r['ratio_low']:.2f}-{r['ratio_high']:.2f} | "
              f"{r['seconds'] / r['n'] * 1e6:.2f} | "
              f"{r['rss'] / 2**20:.1f} | {r['rss'] / r['n']:,.0f} |")
    print()
    verdicts = []
    by_key = {(r["session"], r["n"]): r for r in rows}
    largest = max(r["n"] for r in rows)
    if largest < TARGET_N:
        print(f"The targets are judged at N={TARGET_N:,}.")
        return True
    for kind in sorted({r["session"] for r in rows}):
        r = by_key.get((kind, largest))
        if not r:
            continue
        limit = CAT_FACTORS.get(kind)
        if limit is not None:
            verdicts.append((f"{kind} at N={largest:,}: {r['ratio']:.2f} x "
                             f"the cat floor (target <= {limit})",
                             r["ratio"] <= limit))
        per = r["rss"] / r["n"]
        verdicts.append((f"{kind} at N={largest:,}: {per:.0f} bytes/record"
                         f" (target <= {BYTES_PER_RECORD})",
                         per <= BYTES_PER_RECORD))
        small = by_key.get((kind, 100000))
        if small and largest > 100000:
            ratio = (r["seconds"] / r["n"]) / (small["seconds"] / small["n"])
            verdicts.append((f"{kind}: time per record at N={largest:,} is "
                             f"{ratio:.2f} x N=100,000 (target <= "
                             f"{FLAT_FACTOR})", ratio <= FLAT_FACTOR))
    for text, ok in verdicts:
        print(f"{'met   ' if ok else 'MISSED'} {text}")
    return all(ok for _, ok in verdicts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=DEFAULT_PROGRAM)
    parser.add_argument("--sizes", default="1000,100000,1000000")
    parser.add_argument("--rounds", type=int, default=MIN_ROUNDS)
    parser.add_argument("--sessions", default=",".join(sessions.SESSIONS))
    parser.add_argument("--workdir", default=None,
                        help="where the temporary directories are made "
                        "(default: the system's temporary directory)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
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
                rows.append(measure(program, kind, n, work, args.rounds))
                print(f"  done: {kind} N={n:,}", file=sys.stderr, flush=True)
        ok = report(rows, base, program, args.rounds, work)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
