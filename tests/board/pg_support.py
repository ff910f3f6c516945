"""A throw-away PostgreSQL for the board's tests (tools/board-postgres.sh), a database per board,
plain SQL through psql, and board processes in one role each."""
import os
import re
import signal
import subprocess
import time

from board_support import Board, end_process


class Postgres:
    def __init__(self, source):
        self.script = os.path.join(source, "tools", "board-postgres.sh")
        out = subprocess.run(["bash", self.script, "start"], capture_output=True, text=True, timeout=120)
        if out.returncode != 0:
            raise RuntimeError("PostgreSQL did not start: " + out.stderr)
        self.dir, self.url = out.stdout.split()
        self.count = 0

    def close(self):
        subprocess.run(["bash", self.script, "stop", self.dir], timeout=120)

    def halt(self):
        subprocess.run(["bash", self.script, "halt", self.dir], check=True, timeout=120)

    def resume(self):
        subprocess.run(["bash", self.script, "resume", self.dir], check=True, timeout=120)

    def database(self, name):
        """The address of a fresh database of its own for one board."""
        self.count += 1
        db = "board_%d_%s" % (self.count, re.sub(r"\W", "_", name))
        self.sql(self.url, "CREATE DATABASE %s" % db)
        return self.url.rsplit("/", 1)[0] + "/" + db

    @staticmethod
    def sql(url, query):
        """Rows of a query, each a tuple of texts."""
        out = subprocess.run(["psql", url, "-XtA", "-F", "\t", "-v", "ON_ERROR_STOP=1", "-c", query],
                             capture_output=True, text=True, timeout=60, check=True).stdout
        return [tuple(line.split("\t")) for line in out.splitlines() if line]


class Worker:
    """A board process that only verifies (--verify), on a shared database."""

    def __init__(self, setup, db, extra=()):
        args = [setup.board_exe, "--verify", "--db", db, "--game", setup.game,
                "--replay-tool", setup.replay_exe] + list(extra)
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        if "verifying with" not in line:
            self.stop()
            raise RuntimeError("the worker did not start: " + line)
        setup.boards.append(self)

    def stop(self, sig=signal.SIGTERM):
        if self.process is not None:
            end_process(self.process, sig, 90)
        self.process = None


def web(setup, db, extra=()):
    """A board process that only answers HTTP (--serve), on a shared database."""
    board = Board(setup, db, ["--serve"] + list(extra))
    setup.boards.append(board)
    return board


def wait_until(what, predicate, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        if predicate():
            return
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)
