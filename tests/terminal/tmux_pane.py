"""A program in a tmux pane of its own, typed into and read back as a user
would see it: the helpers the console tests share.

Each pane has a tmux server of its own, on a socket in a given directory,
with a UTF-8 client (LANG=C.UTF-8) unless told otherwise. The pane stays
readable after its program ends, and the command's exit status is kept.
"""

import os
import shlex
import subprocess
import time

# Seconds to wait for one screen.
WAIT = 20
POLL = 0.05


class Failure(Exception):
    pass


class Keys(str):
    """Keys sent by their tmux names (C-d, Enter) rather than as text."""


class Pane:
    def __init__(self, directory, command, cwd=None, width=200, height=50,
                 env=None, wait=WAIT):
        self.wait = wait
        self.socket = os.path.join(directory, "tmux.socket")
        config = os.path.join(directory, "tmux.conf")
        with open(config, "w", encoding="ascii") as f:
            f.write("set -g status off\n"
                    "set -g remain-on-exit on\n"
                    "set -g history-limit 10000\n")
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.pop("TMUX", None)
        # The server starts here, so the pane's program gets this
        # environment.
        self.env.update(env or {})
        # tmux may see the terminal closed before the command is reaped,
        # and then never learn its exit status: the shell keeps it.
        self.status_file = os.path.join(directory, "status")
        with open(self.status_file, "w", encoding="ascii"):
            pass
        self.tmux("-f", config, "new-session", "-d", "-x", str(width),
                  "-y", str(height), "-c", cwd or directory,
                  "%s; echo $? >%s" % (command, shlex.quote(self.status_file)))

    def tmux(self, *args):
        return subprocess.run(
            ["tmux", "-u", "-S", self.socket] + list(args), env=self.env,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True,
            timeout=WAIT).stdout.decode("utf-8", errors="replace")

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=self.env, timeout=WAIT)

    def text(self):
        """Everything the pane has shown, the scrolled-off part included,
        without the blank rows below the cursor."""
        return self.tmux("capture-pane", "-p", "-J", "-S", "-").rstrip()

    def type(self, answer):
        """An answer typed and ended with Enter, or keys pressed."""
        if isinstance(answer, Keys):
            self.tmux("send-keys", answer)
        else:
            self.tmux("send-keys", "-l", answer)
            self.tmux("send-keys", "Enter")

    def variable(self, name):
        return self.tmux("display-message", "-p", "#{%s}" % name).strip()

    def wait_for(self, what, condition):
        deadline = time.monotonic() + self.wait
        while True:
            text = self.text()
            if condition(text):
                return text
            if time.monotonic() > deadline:
                raise Failure("waited %d s for %s; the screen shows:\n%s"
                              % (self.wait, what, text))
            time.sleep(POLL)

    def wait_for_end(self):
        """Waits for the pane's command to end; gives its exit status."""
        def ended(_):
            if self.variable("pane_dead") != "1":
                return False
            with open(self.status_file, encoding="ascii") as f:
                return f.read().strip() != ""

        self.wait_for("the program to end", ended)
        with open(self.status_file, encoding="ascii") as f:
            return int(f.read())

    def converse(self, steps):
        """Types each answer once the screen ends with a new copy of the
        question before it, so a prompt that is not on the screen when its
        answer is due stops the session. `steps` holds (question, answer)
        pairs; gives the screen as the last question was answered."""
        questions = [question for question, _ in steps[1:]] + [None]
        seen, text = 0, ""
        if steps:
            # A question on the screen already, behind the cursor, counts.
            first, text = steps[0][0], self.text()
            seen = text.count(first) - (1 if text.endswith(first) else 0)
        for (question, answer), following in zip(steps, questions):
            text = self.wait_for(
                "%r before typing %r" % (question, answer),
                lambda t, q=question, n=seen: t.count(q) > n
                and t.endswith(q))
            # Counted before the answer can bring the next question.
            seen = text.count(following) if following else 0
            self.type(answer)
        return text


def check(condition, message, text):
    if not condition:
        raise Failure("%s; the screen shows:\n%s" % (message, text))
