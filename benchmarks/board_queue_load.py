"""A bounded load on boards sharing one throw-away PostgreSQL on 127.0.0.1; ends by itself.

  python3 benchmarks/board_queue_load.py BUILD SOURCE [GOOD] [EDITED] [RATIO_RUNS]

Two web processes (--serve) and three workers (--verify) on one database take 1,000 submissions
from 50 clients: GOOD distinct good runs, EDITED runs with a raised distance, and the rest
duplicates of the good ones under other names, while 200 readers fetch /api/top. Checks that every
good run is verified exactly once, every edited one rejected, every duplicate refused, and that a
board on SQLite given the same accepted submissions ranks them the same. Then times RATIO_RUNS
queued runs verified by 1, 2 and 3 workers on the same queue."""
import os
import queue
import random
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "board"))
sys.path.insert(0, here)
from board_load import passes_of, percentile, under_load  # noqa: E402
from board_support import Setup  # noqa: E402
from pg_support import Postgres, Worker, wait_until, web  # noqa: E402

SUBMISSIONS, CLIENTS, READERS, MOST_READS_EACH, MOST_SECONDS = 1000, 50, 200, 300, 900


def make_runs(setup, count, first):
    with ThreadPoolExecutor(max_workers=2) as pool:
        return list(pool.map(setup.variant, range(first, first + count)))


def load(setup, pg, good, edited):
    db = pg.database("load")
    webs = [web(setup, db, ["--submit-rate", "1000000"]) for _ in range(2)]
    workers = [Worker(setup, db, ["--workers", "1"]) for _ in range(3)]
    jobs = [("good", run) for run in good]
    jobs += [("edited", run.replace(b"# distance: ", b"# distance: 1", 1)) for run in edited]
    jobs += [("duplicate", good[i % len(good)]) for i in range(SUBMISSIONS - len(jobs))]
    random.Random(24).shuffle(jobs)
    work = queue.Queue()
    for job in jobs:
        work.put(job)
    answers, accepted, resets, lock = {}, [], {}, threading.Lock()

    def submitter(n):
        key, board = None, webs[n % 2]
        while True:
            try:
                kind, body = work.get_nowait()
            except queue.Empty:
                return
            # A client starved of the CPU for longer than the board's read time-out is dropped
            # before it sent its request (a reset); it sends again, as a player's would.
            for _ in range(5):
                try:
                    status, reply = board.submit("load-%d" % n, body, key)
                    break
                except OSError as error:
                    status, reply = type(error).__name__, {}
                    with lock:
                        resets[type(error).__name__] = resets.get(type(error).__name__, 0) + 1
            with lock:
                answers[(kind, status)] = answers.get((kind, status), 0) + 1
                if status == 202:
                    accepted.append((reply["id"], kind, "load-%d" % n, body))
                    key = reply.get("key", key)

    started = time.time()
    submitted, latencies, failed, stop_readers = under_load(
        submitter, CLIENTS, lambda n, i: webs[n % 2].request("GET", "/api/top?limit=50")[0],
        READERS, MOST_READS_EACH)
    verdicts = {}
    for run_id, kind, _, _ in accepted:
        run = webs[0].verdict(run_id, max(10, MOST_SECONDS - (time.time() - started)))
        verdicts[(kind, run["status"])] = verdicts.get((kind, run["status"]), 0) + 1
    elapsed = time.time() - started
    stop_readers()
    top = webs[0].request("GET", "/api/top?limit=500")[1]
    once = pg.sql(db, "SELECT COUNT(*) FROM runs WHERE verdicts <> 1")
    for process in webs + workers:
        process.stop()

    print("answers: %s" % ", ".join("%s %s: %d" % (k, s, n) for (k, s), n in sorted(answers.items(), key=str)))
    print("verdicts: %s" % verdicts)
    print("requests sent again after a connection error: %s" % (resets or "none"))
    assert answers.get(("good", 202), 0) + answers.get(("duplicate", 202), 0) == len(good), answers
    assert answers.get(("edited", 202)) == len(edited), answers
    assert verdicts.get(("good", "verified"), 0) + verdicts.get(("duplicate", "verified"), 0) == len(good), verdicts
    assert verdicts.get(("edited", "rejected")) == len(edited) and once == [("0",)], (verdicts, once)
    print("%d submissions in %.1f s; every verdict in %.1f s" % (len(jobs), submitted, elapsed))
    print("runs verified or rejected per second: %.2f with 3 workers (%.2f per worker)" %
          (len(accepted) / elapsed, len(accepted) / elapsed / 3))
    print("%d reads of /api/top: p50 %.1f ms, p99 %.1f ms, max %.1f ms; failed: %s" %
          (len(latencies), percentile(latencies, 0.5) * 1000, percentile(latencies, 0.99) * 1000,
           max(latencies) * 1000, failed or "none"))
    return sorted(accepted), top


def same_on_sqlite(setup, accepted, top):
    """The accepted submissions again, in the order PostgreSQL took them, to a board on SQLite."""
    board = setup.start_board("compare.sqlite", ["--workers", "2", "--submit-rate", "1000000"])
    keys, ids = {}, []
    for _, _, name, body in accepted:
        status, reply = board.submit(name, body, keys.get(name))
        assert status == 202, (status, reply)
        keys.setdefault(name, reply.get("key"))
        ids.append(reply["id"])
    for run_id in ids:
        board.verdict(run_id, MOST_SECONDS)
    sqlite_top = board.request("GET", "/api/top?limit=500")[1]
    board.stop()
    ranks = [[(e["rank"], e["name"], e["distance_cm"], e["passes"]) for e in t] for t in (top, sqlite_top)]
    assert ranks[0] == ranks[1], ranks
    print("SQLite ranks the same %d submissions the same: %d entries" % (len(accepted), len(sqlite_top)))


def throughput(setup, pg, runs):
    """Seconds for 1, 2 and 3 workers to empty one queue of the same runs."""
    rates = {}
    for count in (1, 2, 3):
        db = pg.database("workers%d" % count)
        board = web(setup, db, ["--submit-rate", "1000000"])
        for i, run in enumerate(runs):
            status, reply = board.submit("ratio-%d" % i, run)
            assert status == 202, reply
        started = time.time()
        workers = [Worker(setup, db, ["--workers", "1"]) for _ in range(count)]
        finished = "SELECT COUNT(*) FROM runs WHERE status = 'verified'"
        wait_until("the queue verified", lambda: pg.sql(db, finished) == [(str(len(runs)),)], MOST_SECONDS)
        rates[count] = len(runs) / (time.time() - started)
        for process in workers + [board]:
            process.stop()
    print("queue of %d runs: 1 worker %.2f runs/s; 2 workers %.2fx that; 3 workers %.2fx" %
          (len(runs), rates[1], rates[2] / rates[1], rates[3] / rates[1]))


def main(build, source, good=200, edited=100, ratio_runs=30):
    setup = Setup(build, source)
    pg = None
    try:
        pg = Postgres(source)
        t0 = time.time()
        runs = make_runs(setup, good + edited, 400)
        print("made %d runs of %d passes on average in %.1f s; load average %s" %
              (len(runs), sum(map(passes_of, runs)) // len(runs), time.time() - t0, os.getloadavg()))
        accepted, top = load(setup, pg, runs[:good], runs[good:])
        same_on_sqlite(setup, accepted, top)
        throughput(setup, pg, runs[:ratio_runs])
        print("load average at the end: %s" % (os.getloadavg(),))
    finally:
        setup.close()
        if pg is not None:
            pg.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], *(int(a) for a in sys.argv[3:6]))
