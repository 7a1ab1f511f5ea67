"""Two programs at one file: a save holds its file locked from start to end
and a restore holds it for its whole read, each waiting up to 5 seconds for
the other's lock and then giving up with a message, changing nothing.

Another program is played by this test: with flock(2), the Linux program's
lock, or for the Windows program with the POSIX record locks that wine
makes of LockFileEx.
"""

import fcntl
import os
import subprocess
import threading
import time
import unittest

import test_backup
import test_saved
from harness import (BACKUP_QUESTION, FAREWELL, PROMPT, WINDOWS, Record,
                     SessionTest, command, creat_input, creat_output, gbk,
                     typed)

BUSY = "文件正被另一个程序使用,请稍后再试.\n"
A = Record(1, "Li", 20, "M", "2000-01-01", "Road", "123", "88.5")
B = Record(2, "Wang", 19, "F", "2001-02-03", "Lane", "456", "60")
OLD = b"an older file\r\n"


def hold(path, kind, seconds=None, then=None):
    """Locks `path` with `kind` in a thread of this test, and gives, once
    the lock is held, the function that lets it go: the lock is held until
    that is called, or for `seconds` when given. `then` is called with the
    open file before the lock goes."""
    held = threading.Event()
    done = threading.Event()
    lock = fcntl.lockf if WINDOWS else fcntl.flock

    def run():
        with open(path, "r+b") as f:
            lock(f, kind)
            held.set()
            done.wait(seconds)
            if then is not None:
                then(f)
            lock(f, fcntl.LOCK_UN)

    holder = threading.Thread(target=run)
    holder.start()
    held.wait()

    def let_go():
        done.set()
        holder.join()

    return let_go


def records_file(count):
    """A students.csv of `count` records, and the rows of their table."""
    records = [A.but(number=n) for n in range(1, count + 1)]
    data = (test_backup.HEADER + "\r\n" + "".join(
        "%d,Li,20,M,2000-01-01,Road,123,88.5\r\n" % n
        for n in range(1, count + 1))).encode("gbk")
    return data, [r.row() for r in records]


STRACE_ONLY = unittest.skipIf(WINDOWS, "strace traces a Linux program")


class FileLockTest(SessionTest):
    def test_a_save_gives_up_on_a_file_held_by_another_program(self):
        # The file is left as it was. One real wait of the whole 5 seconds;
        # the unit tests wait 50 ms for the rest (a second link, whose file
        # is written in place, and students.csv's save and read).
        cases = [("backup.txt", False)]
        for name, linked in cases:
            with self.subTest(file=name, second_link=linked):
                directory = self.temp_dir()
                path = os.path.join(directory, name)
                with open(path, "wb") as f:
                    f.write(OLD)
                if linked:
                    os.link(path, os.path.join(directory, "other"))
                # Held until the session is over, however long it takes.
                let_go = hold(path, fcntl.LOCK_SH)
                try:
                    if name == "backup.txt":
                        self.session(
                            creat_input([A]) + "saved\n1\nquit\n",
                            creat_output([A]) + PROMPT
                            + test_saved.SAVE_QUESTION + BUSY + PROMPT
                            + FAREWELL, cwd=directory)
                    else:
                        self.session(
                            creat_input([A]) + "backup\n1\nquit\n",
                            creat_output([A]) + PROMPT + BACKUP_QUESTION
                            + BUSY + PROMPT + FAREWELL, cwd=directory)
                finally:
                    let_go()
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), OLD)
                self.assertEqual(sorted(os.listdir(directory)),
                                 sorted([name] + (["other"] if linked
                                                  else [])))

    def test_a_save_waits_for_a_lock_let_go_in_time(self):
        directory = self.temp_dir()
        path = os.path.join(directory, "backup.txt")
        with open(path, "wb") as f:
            f.write(OLD)
        let_go = hold(path, fcntl.LOCK_SH, 1)
        try:
            self.session(creat_input([A]) + "saved\n1\nquit\n",
                         creat_output([A]) + PROMPT + test_saved.SAVE_QUESTION
                         + test_saved.saved_line(directory) + PROMPT
                         + FAREWELL, cwd=directory)
        finally:
            let_go()
        with open(path, "rb") as f:
            self.assertEqual(f.read(), test_saved.report_file([A]))

    def test_a_restore_reads_only_a_whole_save(self):
        # Another program holds the file while it writes it in two halves;
        # the restore waits, and reads all of it.
        directory = self.temp_dir()
        path = os.path.join(directory, "students.csv")
        data, rows = records_file(2000)
        with open(path, "wb") as f:
            f.write(data[:len(data) // 2])

        def write_the_rest(f):
            f.seek(0, os.SEEK_END)
            f.write(data[len(data) // 2:])
            f.flush()

        let_go = hold(path, fcntl.LOCK_EX, 1, write_the_rest)
        try:
            self.session("backup\n2\nquit\n",
                         BACKUP_QUESTION + test_backup.restored(rows)
                         + PROMPT + FAREWELL, cwd=directory)
        finally:
            let_go()

    def test_a_restore_gives_up_on_a_file_held_too_long(self):
        directory = self.temp_dir()
        path = os.path.join(directory, "students.csv")
        data, _ = records_file(2)
        with open(path, "wb") as f:
            f.write(data)
        let_go = hold(path, fcntl.LOCK_EX)
        try:
            self.session(creat_input([B]) + "backup\n2\nshow\nquit\n",
                         creat_output([B]) + PROMPT + BACKUP_QUESTION + BUSY
                         + PROMPT + test_backup.table(B.row()) + PROMPT
                         + FAREWELL, cwd=directory)
        finally:
            let_go()

    @STRACE_ONLY
    def test_a_save_holds_its_lock_to_the_end(self):
        # While the save waits in fsync, after its last write, no other
        # program can lock the file; once it is over, one can.
        test_saved.check_strace()
        for linked in (False, True):
            with self.subTest(second_link=linked):
                directory = self.temp_dir()
                path = os.path.join(directory, "backup.txt")
                with open(path, "wb") as f:
                    f.write(OLD)
                if linked:
                    os.link(path, os.path.join(directory, "other"))
                new = test_saved.report_file([A, B])
                save = test_saved.HeldSave(self, directory, [A, B])
                if linked:
                    # Written in place: the old file reaches the new size.
                    test_saved.wait_for(
                        lambda: os.stat(path).st_size == len(new))
                else:
                    save.wait_until_written(len(new))
                with open(path, "rb") as f:
                    with self.assertRaises(BlockingIOError):
                        fcntl.flock(f, fcntl.LOCK_SH | fcntl.LOCK_NB)
                status, _ = save.finish()
                self.assertEqual(status, 0)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), new)
                    fcntl.flock(f, fcntl.LOCK_SH | fcntl.LOCK_NB)

    @STRACE_ONLY
    def test_two_runs_saving_at_once_leave_one_whole_report(self):
        # The first is held in its flush; the second, of a shorter report,
        # waits for it and then writes all of its own.
        test_saved.check_strace()
        directory = self.temp_dir()
        path = os.path.join(directory, "backup.txt")
        with open(path, "wb") as f:
            f.write(OLD)
        os.link(path, os.path.join(directory, "other"))
        long = test_saved.report_file([A, B])
        first = test_saved.HeldSave(self, directory, [A, B])
        test_saved.wait_for(lambda: os.stat(path).st_size == len(long))
        typed_in, _ = test_saved.save_session([B])
        second = subprocess.run(command(), input=typed(typed_in + "quit\n"),
                                stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=directory,
                                timeout=test_saved.TIMEOUT)
        status, _ = first.finish()
        self.assertEqual((status, second.returncode), (0, 0))
        self.assertTrue(second.stdout.endswith(gbk(
            test_saved.saved_line(directory) + PROMPT + FAREWELL)))
        with open(path, "rb") as f:
            self.assertEqual(f.read(), test_saved.report_file([B]))


if __name__ == "__main__":
    unittest.main()
