"""Shared pieces of the board's tests: best runs made by the replay tool, a board on 127.0.0.1
started and stopped by the test, and plain HTTP calls."""
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


class Setup:
    def __init__(self, build, source):
        self.build = os.path.abspath(build)
        self.source = os.path.abspath(source)
        self.board_exe = os.path.join(self.build, "board", "stonestomp-board")
        self.replay_exe = os.path.join(self.build, "tools", "stonestomp-replay")
        self.game = os.path.join(self.source, "game")
        self.dir = tempfile.mkdtemp(prefix="stonestomp-board-test-")
        self.boards = []
        self.postgres = None  # a pg_support.Postgres: boards get a database of their own there
        self.keep_logs = False  # each board's standard error in a file of its own (Board.log_text)

    def close(self):
        for board in self.boards:
            board.stop()
        if self.postgres is not None:
            self.postgres.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def script(self, name):
        with open(os.path.join(self.source, "tests", "replays", name)) as f:
            return f.read()

    def best_run(self, script_text):
        """The Data/BestRun.txt the game writes when it plays the script from a best of 0."""
        folder = tempfile.mkdtemp(dir=self.dir)
        os.makedirs(os.path.join(folder, "Data"))
        for part in ("image", "sound"):
            os.symlink(os.path.join(self.game, part), os.path.join(folder, part))
        with open(os.path.join(folder, "Data", "Score.dat"), "wb") as f:
            f.write(b"\0\0\0\0")
        script = os.path.join(folder, "script.txt")
        with open(script, "w") as f:
            f.write(script_text)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        subprocess.run([self.replay_exe, script], cwd=folder, env=env, check=True, timeout=120)
        with open(os.path.join(folder, "Data", "BestRun.txt"), "rb") as f:
            run = f.read()
        shutil.rmtree(folder)
        return run

    def variant(self, k):
        """A game of its own: full_game.txt with the arm aimed k pixels further right for a while."""
        text = self.script("full_game.txt").replace("30 450 150 0", "30 %d 150 0" % (450 + k), 1)
        return self.best_run(text)

    def start_board(self, db="board.sqlite", extra=()):
        where = self.postgres.database(db) if self.postgres else os.path.join(self.dir, db)
        board = Board(self, where, list(extra))
        self.boards.append(board)
        return board


def cpu_ticks(pid, own):
    """Clock ticks of CPU of the children a process has reaped, and its own as well when asked."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[13]) + int(fields[14]) + (int(fields[11]) + int(fields[12]) if own else 0)


def end_process(process, sig, seconds):
    """Signals a child and waits for it; one that takes longer is killed."""
    if process.poll() is None:
        process.send_signal(sig)
        try:
            process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    process.stdout.close()


class Board:
    def __init__(self, setup, db, extra):
        self.setup, self.db, self.extra = setup, db, extra
        self.process = None
        self.children_cpu = 0.0
        self.start()

    def start(self):
        store = self.db if "://" in self.db else "sqlite:" + self.db
        args = [self.setup.board_exe, "--db", store, "--listen", "127.0.0.1:0",
                "--game", self.setup.game, "--replay-tool", self.setup.replay_exe] + self.extra
        # The log (standard error) kept in a file when the test reads it.
        self.log = self.extra_log() if self.setup.keep_logs else None
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self.log or subprocess.DEVNULL,
                                        text=True)
        line = self.process.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.stop()
            raise RuntimeError("the board did not start: " + line)
        self.url = "http://127.0.0.1:%s" % match.group(1)
        self.metrics_url = None
        if "--metrics-listen" in args:
            match = re.search(r"http://127\.0\.0\.1:(\d+)/metrics", self.process.stdout.readline())
            self.metrics_url = match and "http://127.0.0.1:%s" % match.group(1)

    def extra_log(self):
        self.log_path = os.path.join(self.setup.dir, "board-%d.log" % id(self))
        return open(self.log_path, "a")

    def log_text(self):
        with open(self.log_path) as f:
            return f.read()

    def stop(self, sig=signal.SIGTERM):
        if self.process is not None and self.process.poll() is None:
            # CPU seconds of the verifiers this board has run, for the benchmark: those it has
            # reaped and those still running, with the checks they have reaped.
            try:
                ticks = cpu_ticks(self.process.pid, own=False)
                for pid in self.child_pids():
                    ticks += cpu_ticks(pid, own=True)
                self.children_cpu = ticks / os.sysconf("SC_CLK_TCK")
            except OSError:
                pass
        if self.process is not None:
            end_process(self.process, sig, 20)
        self.process = None
        if getattr(self, "log", None) is not None:
            self.log.close()
            self.log = None

    def child_pids(self, of=None):
        """The processes whose parent is `of` (the board when None): the board's verifiers."""
        of = self.process.pid if of is None else of
        children = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        if int(f.read().rsplit(")", 1)[1].split()[1]) == of:
                            children.append(int(entry))
                except (OSError, IndexError, ValueError):
                    pass
        return children

    def check_pids(self):
        """The children checking runs right now: those of the board's verifier processes."""
        return [pid for verifier in self.child_pids() for pid in self.child_pids(verifier)]

    def wait_for_check(self, seconds=30):
        """The pid of a child checking a run, once there is one."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            pids = self.check_pids()
            if pids:
                return pids[0]
            time.sleep(0.02)
        raise AssertionError("no run was being checked after %d s" % seconds)

    def request(self, method, path, body=None, headers=None):
        """(status, parsed JSON or text) for one request."""
        req = urllib.request.Request(self.url + path, data=body, method=method, headers=headers or {})
        try:
            with urllib.request.urlopen(req, timeout=30) as response:
                status, data, kind = response.status, response.read(), response.headers.get_content_type()
        except urllib.error.HTTPError as error:
            status, data, kind = error.code, error.read(), error.headers.get_content_type()
        return status, json.loads(data) if kind == "application/json" else data.decode("utf-8", "replace")

    def submit(self, name, body, key=None):
        headers = {"Authorization": "Bearer " + key} if key else {}
        return self.request("POST", "/api/runs?name=" + urllib.parse.quote(name), body, headers)

    def verdict(self, run_id, seconds=60):
        """The run once it is no longer pending."""
        end = time.time() + seconds
        while time.time() < end:
            status, run = self.request("GET", "/api/runs/%d" % run_id)
            assert status == 200, (status, run)
            if run["status"] != "pending":
                return run
            time.sleep(0.1)
        raise AssertionError("run %d still pending after %d s" % (run_id, seconds))
