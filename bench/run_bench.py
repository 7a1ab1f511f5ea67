"""Speed and memory benchmark of student_records over long sessions.

For each N and each session of sessions.py, runs the program in a fresh
temporary working directory with the session on a pipe and its output read
from a pipe (read in full, then dropped), and reports the median wall time of
several runs, records per second, time per record, the peak resident memory
of the program (its ru_maxrss, as GNU time reports it) and that memory per
record.

Next to it stands what cat takes to move the same bytes the same way: cat
fed the same input on a pipe with its output read from a pipe, plus cat of a
file of the program's output size into a pipe read the same way. The cat
figure is the sum of the two medians.

Usage: python3 run_bench.py [--program PATH] [--sizes 1000,100000,1000000]
                            [--repeat 5] [--sessions create,add]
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
CAT_FACTOR = 5.0          # session create at the largest N, against cat
BYTES_PER_RECORD = 320    # peak resident memory / N at the largest N
FLAT_FACTOR = 1.3         # time per record, largest N against 100,000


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


def _check_session(program, kind, n, input_path, work):
    """One untimed run with the output to a file: checks that the session did
    its work, warms the caches, and gives the output size and a file of it."""
    out_path = os.path.join(work, f"{kind}-{n}.out")
    run_dir = tempfile.mkdtemp(dir=work)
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
    shutil.rmtree(run_dir)
    return size, out_path


def _median_run(argv, input_path, work, repeat, out_size=None):
    times, rss = [], []
    for _ in range(repeat):
        run_dir = tempfile.mkdtemp(dir=work)
        seconds, total, status, peak = run_piped(argv, input_path, run_dir)
        shutil.rmtree(run_dir)
        if status != 0:
            raise SystemExit(f"{argv[0]} ended with status {status}")
        if out_size is not None and total != out_size:
            raise SystemExit(f"{argv[0]} wrote {total} bytes, not {out_size}")
        times.append(seconds)
        rss.append(peak)
    return statistics.median(times), statistics.median(rss)


def measure(program, kind, n, work, repeat):
    input_path = os.path.join(work, f"{kind}-{n}.in")
    sessions.write_session(kind, n, input_path)
    in_size = os.path.getsize(input_path)
    out_size, out_path = _check_session(program, kind, n, input_path, work)
    cat = shutil.which("cat")
    program_time, program_rss = _median_run([program], input_path, work,
                                            repeat, out_size)
    cat_in, _ = _median_run([cat], input_path, work, repeat, in_size)
    cat_out, _ = _median_run([cat, out_path], None, work, repeat, out_size)
    os.remove(input_path)
    os.remove(out_path)
    return {
        "session": kind, "n": n, "in_bytes": in_size, "out_bytes": out_size,
        "seconds": program_time, "rss": program_rss,
        "cat_in": cat_in, "cat_out": cat_out, "cat": cat_in + cat_out,
    }


def baseline_rss(program, work, repeat):
    path = os.path.join(work, "quit.in")
    with open(path, "wb") as f:
        f.write(b"quit\n")
    _, rss = _median_run([program], path, work, repeat)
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


def report(rows, base, program, repeat, work):
    print(f"Machine: {machine()}")
    print(f"Program: {os.path.realpath(program)} (checkout at {commit()}); "
          f"median of {repeat} runs; working directories under "
          f"{os.path.dirname(work)}")
    print(f"Peak RSS of an empty run (quit only): {base / 1024:.0f} KiB")
    print()
    print("| session | N | input MB | output MB | wall s | records/s | "
          "us/record | peak RSS MiB | bytes/record | cat in+out s | "
          "x cat |")
    print("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|")
    for r in rows:
        print(f"| {r['session']} | {r['n']:,} | {r['in_bytes'] / 1e6:.1f} | "
              f"{r['out_bytes'] / 1e6:.1f} | {r['seconds']:.3f} | "
              f"{r['n'] / r['seconds']:,.0f} | "
              f"{r['seconds'] / r['n'] * 1e6:.2f} | "
              f"{r['rss'] / 2**20:.1f} | {r['rss'] / r['n']:,.0f} | "
              f"{r['cat_in']:.3f}+{r['cat_out']:.3f} | "
              f"{r['seconds'] / r['cat']:.1f} |")
    print()
    verdicts = []
    by_key = {(r["session"], r["n"]): r for r in rows}
    largest = max(r["n"] for r in rows)
    if largest < TARGET_N:
        print(f"The targets are judged at N={TARGET_N:,}.")
        return True
    top = by_key.get(("create", largest))
    if top:
        factor = top["seconds"] / top["cat"]
        verdicts.append((f"create at N={largest:,}: {factor:.2f} x cat "
                         f"(target <= {CAT_FACTOR})", factor <= CAT_FACTOR))
    for kind in sorted({r["session"] for r in rows}):
        r = by_key.get((kind, largest))
        if r:
            per = r["rss"] / r["n"]
            verdicts.append((f"{kind} at N={largest:,}: {per:.0f} bytes/record"
                             f" (target <= {BYTES_PER_RECORD})",
                             per <= BYTES_PER_RECORD))
        small = by_key.get((kind, 100000))
        if r and small and largest > 100000:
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
    parser.add_argument("--repeat", type=int, default=5)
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
    sizes = [int(s.replace("_", "")) for s in args.sizes.split(",")]
    kinds = args.sessions.split(",")
    with tempfile.TemporaryDirectory(prefix="records-bench-",
                                     dir=args.workdir) as work:
        base = baseline_rss(program, work, args.repeat)
        rows = []
        for n in sizes:
            for kind in kinds:
                rows.append(measure(program, kind, n, work, args.repeat))
                print(f"  done: {kind} N={n:,}", file=sys.stderr, flush=True)
        ok = report(rows, base, program, args.repeat, work)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
