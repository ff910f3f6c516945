"""What operators ask the board, on SQLite: /healthz and the queue it reports; /metrics parsed as Prometheus text, its counts
moving as a run is submitted and verified, answered only on the metrics listener and to listed
addresses; one log line per request and per verdict, with no key in them; and --backup of a live
store during a load of submissions, restored to a board with the same top list.
Usage: ops_test.py BUILD SOURCE"""
import http.client
import os
import shutil
import sqlite3
import subprocess
import sys
import threading
import urllib.parse

import prometheus_text
from board_support import Setup


def get_from(url, path, source="127.0.0.1", headers=None):
    """(status, body text) of a GET sent from the given local address."""
    parts = urllib.parse.urlsplit(url)
    conn = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30, source_address=(source, 0))
    try:
        conn.request("GET", path, headers=headers or {})
        response = conn.getresponse()
        return response.status, response.read().decode(), response.getheader("Content-Type")
    finally:
        conn.close()


def scrape(url):
    status, text, kind = get_from(url, "/metrics")
    assert status == 200 and kind.startswith("text/plain; version=0.0.4"), (status, kind, text)
    return prometheus_text.parse(text)


def check_metrics_and_logs(setup):
    board = setup.start_board(db="ops.sqlite",
                              extra=["--metrics-listen", "127.0.0.1:0", "--metrics-allow", "127.0.0.2"])
    assert board.metrics_url, "no metrics listener"
    # /metrics: on the main listener only to the listed address, and never to a forwarded request.
    for source, headers, want in [("127.0.0.1", {}, 404), ("127.0.0.3", {}, 404), ("127.0.0.2", {}, 200),
                                  ("127.0.0.2", {"X-Forwarded-For": "127.0.0.2"}, 404)]:
        status, text, _ = get_from(board.url, "/metrics", source, headers)
        assert status == want, (source, headers, status, text)
    # The metrics listener answers /metrics and /healthz and nothing of the board's own.
    assert get_from(board.metrics_url, "/api/top")[0] == 404
    status, health, _ = get_from(board.metrics_url, "/healthz")
    assert status == 200 and '"queue":0' in health and '"workers_alive":1' in health, health

    before = scrape(board.metrics_url)
    run = setup.variant(31)
    status, reply = board.submit("Opal", run)
    assert status == 202, reply
    verdict = board.verdict(reply["id"])
    assert verdict["status"] == "verified", verdict
    assert board.submit("Opal", run, reply["key"])[0] == 409
    after = scrape(board.metrics_url)
    v = prometheus_text.value
    moved = {
        "202 on /api/runs": v(after, "stonestomp_board_requests_total", route="/api/runs", status="202")
        - v(before, "stonestomp_board_requests_total", route="/api/runs", status="202"),
        "409 on /api/runs": v(after, "stonestomp_board_requests_total", route="/api/runs", status="409"),
        "latency on /api/runs, each of two": v(after, "stonestomp_board_request_seconds_count", route="/api/runs") / 2,
        "verified": v(after, "stonestomp_board_verdicts_total", result="verified")
        - v(before, "stonestomp_board_verdicts_total", result="verified"),
        "verifications timed": v(after, "stonestomp_board_verify_cpu_seconds_count")
        - v(before, "stonestomp_board_verify_cpu_seconds_count"),
        "runs stored": v(after, "stonestomp_board_runs_stored") - v(before, "stonestomp_board_runs_stored"),
        "players stored": v(after, "stonestomp_board_players_stored") - v(before, "stonestomp_board_players_stored"),
    }
    assert all(n == 1 for n in moved.values()), moved
    assert v(after, "stonestomp_board_verify_cpu_seconds_sum") > 0
    assert v(after, "stonestomp_board_queue_runs") == 0 and v(after, "stonestomp_board_store_up") == 1
    # Route labels are the routes' patterns, never the paths asked for.
    board.request("GET", "/api/runs/%d" % reply["id"])
    labels = {dict(labels).get("route") for (_, labels) in scrape(board.metrics_url)
              ["stonestomp_board_requests_total"]["samples"]}
    assert "/api/runs/(\\d{1,18})" in labels and "/api/runs/%d" % reply["id"] not in labels, labels

    log = board.log_text()
    assert "verdict time=" in log and " run=%d result=verified passes=" % reply["id"] in log, log
    assert "route=/api/runs status=202" in log and "address=127.0.0.1 method=POST" in log, log
    assert reply["key"] not in log and "Opal" not in log, "a key or a body in the log"
    board.stop()


def check_health_of_queue(setup):
    """A board that verifies nothing: /healthz counts the waiting run and its age."""
    board = setup.start_board(db="queue.sqlite", extra=["--workers", "0"])
    status, health = board.request("GET", "/healthz")
    assert status == 200 and health == {"status": "ok", "store": "up", "queue": 0, "oldest_waiting_seconds": 0,
                                        "workers": 0, "workers_alive": 0}, health
    assert board.submit("Quartz", setup.variant(32))[0] == 202
    status, health = board.request("GET", "/healthz")
    assert status == 200 and health["queue"] == 1 and 0 <= health["oldest_waiting_seconds"] < 600, health
    board.stop()


def top_of(board):
    status, top = board.request("GET", "/api/top?limit=500")
    assert status == 200, top
    return [(e["id"], e["name"], e["distance_cm"]) for e in top]


def backup(setup, db_file, target):
    out = subprocess.run([setup.board_exe, "--db", "sqlite:" + db_file, "--backup", target],
                         capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stderr
    return out.stdout


def check_consistent(path):
    """The copy's own integrity, and each player's best what their verified runs make it."""
    db = sqlite3.connect(path)
    try:
        assert db.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
        bests = dict(db.execute("SELECT name_id, run_id FROM player_bests"))
        want = dict(db.execute(
            "SELECT name_id, (SELECT id FROM runs b WHERE b.name_id = r.name_id AND b.status = 'verified'"
            " ORDER BY distance_cm DESC, id LIMIT 1) FROM runs r WHERE status = 'verified' GROUP BY name_id"))
        assert bests == want, (bests, want)
        return {row[0] for row in db.execute("SELECT id FROM runs")}
    finally:
        db.close()


def check_backup_during_load(setup):
    runs = [setup.variant(k) for k in range(40, 48)]
    board = setup.start_board(db="live.sqlite", extra=["--submit-rate", "1000"])
    live = os.path.join(setup.dir, "live.sqlite")
    copies = [os.path.join(setup.dir, "during.sqlite"), os.path.join(setup.dir, "after.sqlite")]
    accepted, started = [], threading.Event()

    def load():
        for i, run in enumerate(runs):
            status, reply = board.submit("Loader %d" % i, run)
            assert status == 202, reply
            accepted.append(reply["id"])
            if i == 2:
                started.set()
    loader = threading.Thread(target=load)
    loader.start()
    started.wait(120)
    # The board holds the store: the copy is made by the board itself.
    assert "by the running board" in backup(setup, live, copies[0])
    loader.join(300)
    assert len(accepted) == len(runs)
    for run_id in accepted:
        board.verdict(run_id, 120)
    backup(setup, live, copies[1])
    live_top = top_of(board)
    board.stop()

    for copy in copies:
        ids = check_consistent(copy)
        restored_name = os.path.basename(copy).replace(".sqlite", "-restored.sqlite")
        shutil.copy(copy, os.path.join(setup.dir, restored_name))
        restored = setup.start_board(db=restored_name)
        # Runs still waiting in the copy are verified again there, as the live board did.
        for run_id in ids:
            restored.verdict(run_id, 120)
        want = [entry for entry in live_top if entry[0] in ids]
        assert top_of(restored) == want, (copy, top_of(restored), want)
        restored.stop()
    assert len(check_consistent(copies[1])) == len(runs)

    # With no board running, --backup copies the file itself.
    assert "by the running board" not in backup(setup, live, os.path.join(setup.dir, "cold.sqlite"))
    assert len(check_consistent(os.path.join(setup.dir, "cold.sqlite"))) == len(runs)


def main(build, source):
    setup = Setup(build, source)
    setup.keep_logs = True
    try:
        check_metrics_and_logs(setup)
        check_health_of_queue(setup)
        check_backup_during_load(setup)
    finally:
        setup.close()
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
