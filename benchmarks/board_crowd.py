"""The board's reads under load, side by side with Redis, on 127.0.0.1; ends by itself.

  python3 benchmarks/board_crowd.py BUILD SOURCE [RUNS] [PLAYERS] [sqlite|postgresql]

Seeds a store (SQLite by default, or a throw-away PostgreSQL) with RUNS verified runs among
PLAYERS players (default 200,000 and 50,000) and starts a board on it without workers. Then, in one run:
  1. Redis (Debian's redis-server, on a port of its own, nothing saved) holds the same players'
     bests in one sorted set, and redis-benchmark asks ZREVRANGE top 0 99 WITHSCORES over 64
     connections; wrk asks the board for /api/top?limit=100 over 64 connections for as long.
  2. The crowd: 1,000 connections trickle a request header a byte at a time and 5,000 more sit
     idle, from many loopback addresses, while one client reads /api/top?limit=100 on a new
     connection each time: the share of reads answered within 100 ms.
  3. Writes and reads: 200 submissions a second (edited copies of one real run, from 40 loopback
     addresses, the rate limit raised) for 10 s while wrk reads over 64 connections; then every
     accepted run is read back.
Prints a line of figures for each; docs/board.md keeps them."""
import http.client
import os
import re
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "board"))
from board_support import Setup  # noqa: E402
from pg_support import Postgres  # noqa: E402

SECONDS = 10
SENDERS = 40  # each sends one run every 0.2 s: 200 a second in all


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))] if values else float("nan")


def wrk(url, connections=64, seconds=SECONDS):
    """(requests a second, p99 ms) of wrk on one URL."""
    out = subprocess.run(["wrk", "-t2", "-c%d" % connections, "-d%ds" % seconds, "--latency", url],
                         capture_output=True, text=True, timeout=seconds + 60).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    value, unit = re.search(r"\s99%\s+([\d.]+)(us|ms|s)\b", out).groups()
    p99 = float(value) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[unit]
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    return rate, p99, int(errors.group(1)) if errors else 0


def players_bests(store):
    """(name, distance) of every player's best, read before a board holds a SQLite file."""
    query = "SELECT n.display, b.distance_cm FROM player_bests b JOIN names n ON n.id = b.name_id"
    if "://" in store:
        return [(name, int(distance)) for name, distance in Postgres.sql(store, query)]
    import sqlite3
    db = sqlite3.connect(store)
    rows = db.execute(query).fetchall()
    db.close()
    return rows


def redis_side_by_side(rows, board_url):
    """Loads the players' bests into Redis and measures both, Redis first."""
    port = free_port()
    folder = tempfile.mkdtemp(prefix="stonestomp-redis-")
    redis = subprocess.Popen(["redis-server", "--port", str(port), "--bind", "127.0.0.1", "--save", "",
                              "--appendonly", "no", "--dir", folder], stdout=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if subprocess.run(["redis-cli", "-p", str(port), "ping"], capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        commands = []
        for name, distance in rows:
            parts = [b"ZADD", b"top", str(distance).encode(), name.encode()]
            commands.append(b"*4\r\n" + b"".join(b"$%d\r\n%s\r\n" % (len(p), p) for p in parts))
        subprocess.run(["redis-cli", "-p", str(port), "--pipe"], input=b"".join(commands), capture_output=True,
                       check=True, timeout=300)
        out = subprocess.run(["redis-benchmark", "-p", str(port), "-c", "64", "-n", "100000", "--csv",
                              "ZREVRANGE", "top", "0", "99", "WITHSCORES"],
                             capture_output=True, text=True, timeout=600).stdout
        fields = out.strip().splitlines()[-1].replace('"', "").split(",")
        redis_rate, redis_p99 = float(fields[1]), float(fields[6])
    finally:
        redis.send_signal(signal.SIGTERM)
        redis.wait(timeout=30)
        shutil.rmtree(folder, ignore_errors=True)
    board_rate, board_p99, errors = wrk(board_url + "/api/top?limit=100")
    print("top 100 of %d players' bests, 64 connections: Redis ZREVRANGE %.0f requests/s (p99 %.2f ms); "
          "board /api/top %.0f requests/s (p99 %.2f ms, %d not 200)" %
          (len(rows), redis_rate, redis_p99, board_rate, board_p99, errors))


def crowd(board_url):
    port = int(board_url.rsplit(":", 1)[1])
    sockets = []

    def open_from(address):
        sock = socket.socket()
        sock.bind((address, 0))
        sock.setblocking(False)
        sock.connect_ex(("127.0.0.1", port))
        sockets.append(sock)
        return sock

    try:
        tricklers = [open_from("127.0.1.%d" % (1 + i // 50)) for i in range(1000)]
        for i in range(5000):
            open_from("127.0.2.%d" % (1 + i // 50))
        request = b"GET /api/top HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 64
        latencies, failures, stop = [], [], threading.Event()

        def read():
            while not stop.is_set():
                start = time.perf_counter()
                try:
                    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
                    conn.request("GET", "/api/top?limit=100")
                    response = conn.getresponse()
                    response.read()
                    conn.close()
                    if response.status != 200:
                        failures.append(response.status)
                except OSError as error:
                    failures.append(repr(error))
                latencies.append(time.perf_counter() - start)
                time.sleep(0.01)

        reader = threading.Thread(target=read)
        reader.start()
        end, sent = time.monotonic() + 9, 0
        while time.monotonic() < end:
            for sock in tricklers:
                try:
                    sock.send(request[sent % len(request):sent % len(request) + 1])
                except OSError:
                    pass
            sent += 1
            time.sleep(0.5)
        stop.set()
        reader.join(timeout=30)
        within = sum(1 for t in latencies if t <= 0.1) / max(1, len(latencies))
        print("crowd of 1,000 trickling and 5,000 idle connections: %d reads, %.2f %% within 100 ms, "
              "p50 %.1f ms, p99 %.1f ms, max %.1f ms, %d failed" %
              (len(latencies), 100 * within, 1000 * percentile(latencies, 0.5), 1000 * percentile(latencies, 0.99),
               1000 * max(latencies), len(failures)))
    finally:
        for sock in sockets:
            sock.close()


def writes_and_reads(setup, board):
    run = setup.best_run(setup.script("full_game.txt")).decode()
    lines = run.split("\n")
    first = next(i for i, line in enumerate(lines)
                 if len(line.split()) == 4 and all(p.lstrip("-").isdigit() for p in line.split()))
    port = int(board.url.rsplit(":", 1)[1])
    accepted, answers, lock = [], {}, threading.Lock()

    def submit(sender, count):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10, source_address=("127.0.3.%d" % (sender + 1), 0))
        for i in range(count):
            edited = list(lines)
            # Another game each time: the first input's pointer moved to a place of its own.
            n = 1000 * sender + i
            parts = edited[first].split()
            parts[1], parts[2] = str(10 + n % 600), str(10 + n // 600)
            edited[first] = " ".join(parts)
            tick = time.monotonic()
            try:
                conn.request("POST", "/api/runs?name=Writer%d_%d" % (sender, i), "\n".join(edited).encode())
                response = conn.getresponse()
                body = response.read()
            except OSError:
                conn.close()
                conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10,
                                                  source_address=("127.0.3.%d" % (sender + 1), 0))
                continue
            with lock:
                answers[response.status] = answers.get(response.status, 0) + 1
                if response.status == 202:
                    accepted.append(int(re.search(rb'"id":(\d+)', body).group(1)))
            time.sleep(max(0.0, SENDERS / 200 - (time.monotonic() - tick)))
        conn.close()

    senders = [threading.Thread(target=submit, args=(k, 200 * SECONDS // SENDERS)) for k in range(SENDERS)]
    started = time.monotonic()
    for sender in senders:
        sender.start()
    rate, p99, errors = wrk(board.url + "/api/top?limit=100")
    for sender in senders:
        sender.join(timeout=120)
    seconds = time.monotonic() - started
    lost = sum(1 for run_id in accepted if board.request("GET", "/api/runs/%d" % run_id)[0] != 200)
    print("writes and reads: %d submissions accepted in %.1f s (%.0f a second; answers %s) while wrk read "
          "%.0f requests/s, p99 %.2f ms, %d not 200; accepted runs not found afterwards: %d" %
          (len(accepted), seconds, len(accepted) / seconds, answers, rate, p99, errors, lost))


def main():
    build, source = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 200000
    players = int(sys.argv[4]) if len(sys.argv) > 4 else 50000
    kind = sys.argv[5] if len(sys.argv) > 5 else "sqlite"
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    setup = Setup(build, source)
    try:
        if kind == "postgresql":
            setup.postgres = Postgres(source)
            store = setup.postgres.database("crowd")
            setup.postgres.database = lambda name: store
        else:
            store = os.path.join(setup.dir, "board.sqlite")
        subprocess.run([sys.executable, os.path.join(HERE, "board_seed.py"), setup.build, store, str(runs),
                        str(players)], check=True, timeout=1200)
        rows = players_bests(store)
        board = setup.start_board("board.sqlite", ["--workers", "0", "--submit-rate", "1000000",
                                                   "--connections-per-address", "256"])
        print("store: %s" % kind)
        redis_side_by_side(rows, board.url)
        crowd(board.url)
        time.sleep(11)  # the crowd's connections end at their deadline
        writes_and_reads(setup, board)
    finally:
        setup.close()


if __name__ == "__main__":
    main()
