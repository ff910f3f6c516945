"""Many board processes on one throw-away PostgreSQL: two web processes racing for one name, a
worker killed in the middle of a verification, and the database stopped and started under load.
Usage: queue_test.py BUILD SOURCE"""
import os
import signal
import sys
import threading
import time
import urllib.error
import urllib.request

from board_support import Setup
from pg_support import Postgres, Worker, wait_until, web


def race_for_names(setup, runs):
    """Two web processes on two ports take first submissions of one name at the same moment."""
    db = setup.postgres.database("race")
    a, b = web(setup, db, ["--submit-rate", "1000"]), web(setup, db, ["--submit-rate", "1000"])
    for i in range(3):
        name, answers = "Twin%d" % i, {}
        start = threading.Barrier(2)

        def send(board, run):
            start.wait()
            answers[board] = board.submit(name, run)

        threads = [threading.Thread(target=send, args=(a, runs[2 * i])),
                   threading.Thread(target=send, args=(b, runs[2 * i + 1]))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        assert sorted(status for status, _ in answers.values()) == [202, 403], (name, answers)
        (winner, won), = [(board, reply) for board, (status, reply) in answers.items() if status == 202]
        loser = b if winner is a else a
        status, refused = answers[loser]
        assert status == 403 and "send its key" in refused["error"], (name, answers)
        # The key handed out by one process holds the name on the other.
        status, reply = loser.submit(name.lower(), runs[2 * i + 1] if winner is a else runs[2 * i], won["key"])
        assert status == 202 and "key" not in reply, reply
    rows = setup.postgres.sql(db, "SELECT COUNT(*), COUNT(DISTINCT name_id) FROM runs")
    assert rows == [("6", "3")], rows


def killed_worker(setup, runs):
    """A worker SIGKILLed while it verifies: its run waits out the lease, then another verifies it once."""
    db = setup.postgres.database("killed")
    board = web(setup, db, ["--submit-rate", "1000"])
    # The first worker's verifier never finishes while that worker lives.
    stall = os.path.join(setup.dir, "stall.sh")
    with open(stall, "w") as f:
        f.write("#!/bin/sh\nwhile kill -0 $PPID 2>/dev/null; do sleep 0.2; done\nexit 1\n")
    os.chmod(stall, 0o755)
    first = Worker(setup, db, ["--workers", "1", "--lease", "4", "--replay-tool", stall])
    status, reply = board.submit("Rocky", runs[0])
    assert status == 202, reply
    run_id = reply["id"]
    state = "SELECT status, attempts, verdicts FROM runs WHERE id = %d" % run_id
    wait_until("the first worker to take the run", lambda: setup.postgres.sql(db, state) == [("verifying", "1", "0")])
    first.stop(signal.SIGKILL)
    killed_at = time.time()
    Worker(setup, db, ["--workers", "1", "--lease", "4"])
    run = board.verdict(run_id)
    assert run["status"] == "verified" and run["distance_cm"] == run["claimed_cm"], run
    assert time.time() - killed_at >= 3, "the run was taken again before its lease ended"
    assert setup.postgres.sql(db, state) == [("verified", "2", "1")], setup.postgres.sql(db, state)


def get(url):
    """(status, Retry-After) of one GET."""
    try:
        with urllib.request.urlopen(url, timeout=30) as response:
            return response.status, response.headers.get("Retry-After")
    except urllib.error.HTTPError as error:
        return error.code, error.headers.get("Retry-After")


def database_restarted(setup, runs):
    """PostgreSQL stopped and started while runs are submitted and the top list is read."""
    db = setup.postgres.database("restart")
    board = web(setup, db, ["--submit-rate", "1000"])
    Worker(setup, db, ["--workers", "2", "--lease", "5"])
    accepted, key, answers, reads = {}, {}, [], []
    halted, done = threading.Event(), threading.Event()

    def submit_all():
        for i, run in enumerate(runs):
            if i == 2:
                halted.wait(120)
            for _ in range(300):
                status, reply = board.submit("Pebble", run, key.get("Pebble"))
                answers.append(status)
                if status == 202:
                    key.setdefault("Pebble", reply.get("key"))
                    accepted[i] = reply["id"]
                    break
                # A 503 whose submission was kept after all comes back as this run's own duplicate.
                if status == 409:
                    accepted[i] = reply["id"]
                    break
                assert status == 503, (status, reply)
                time.sleep(0.2)

    def read_top():
        while not done.is_set():
            reads.append(get(board.url + "/api/top?limit=20"))
            time.sleep(0.05)

    threads = [threading.Thread(target=submit_all), threading.Thread(target=read_top)]
    for thread in threads:
        thread.start()
    try:
        wait_until("two runs accepted", lambda: len(accepted) == 2)
        setup.postgres.halt()
        halted.set()
        wait_until("a refused submission and read", lambda: 503 in answers and (503, "5") in reads)
        setup.postgres.resume()
        threads[0].join(timeout=120)
        assert not threads[0].is_alive(), "submissions did not end"
        time.sleep(0.5)
    finally:
        halted.set()
        done.set()
        for thread in threads:
            thread.join(timeout=120)
    assert len(accepted) == len(runs), accepted
    assert reads[-1] == (200, None), reads[-5:]
    for i in range(len(runs)):
        assert board.verdict(accepted[i], 120)["status"] == "verified", i
    rows = setup.postgres.sql(db, "SELECT id, status, verdicts FROM runs ORDER BY id")
    assert rows == [(str(accepted[i]), "verified", "1") for i in range(len(runs))], rows


def main(build, source):
    setup = Setup(build, source)
    try:
        setup.postgres = Postgres(source)
        runs = [setup.variant(k) for k in range(20, 26)]
        race_for_names(setup, runs)
        killed_worker(setup, runs)
        database_restarted(setup, runs)
        print("ok: names raced, a killed worker's run verified once, the database restarted under load")
    finally:
        setup.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
