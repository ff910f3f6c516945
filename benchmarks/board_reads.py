"""The board's reads against a store of many verified runs: the top list and where a player stands.

  python3 benchmarks/board_reads.py BUILD SOURCE RUNS PLAYERS [sqlite|postgresql]

Seeds a fresh store (board_seed.py; PostgreSQL a throw-away one), starts a board on 127.0.0.1 with
no workers, and times /api/top?limit=100 and /api/players/NAME for the first, a middle and the last
player by rank: the median and the slowest of 30 requests each, a connection each."""
import http.client
import os
import sqlite3
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "board"))
from board_support import Setup  # noqa: E402
from board_seed import seed  # noqa: E402

REQUESTS = 30


def ranked_names(store, db):
    """The names ranked first, in the middle and last."""
    sql = ("SELECT n.display FROM player_bests b JOIN names n ON n.id = b.name_id"
           " ORDER BY b.distance_cm DESC, b.run_id LIMIT 1 OFFSET %d")
    if store == "postgresql":
        from pg_support import Postgres
        count = int(Postgres.sql(db, "SELECT COUNT(*) FROM player_bests")[0][0])
        return [Postgres.sql(db, sql % at)[0][0] for at in (0, count // 2, count - 1)]
    conn = sqlite3.connect(db)
    try:
        count = conn.execute("SELECT COUNT(*) FROM player_bests").fetchone()[0]
        return [conn.execute(sql % at).fetchone()[0] for at in (0, count // 2, count - 1)]
    finally:
        conn.close()


def timed(host, path):
    """Milliseconds of each of REQUESTS requests, and the last answer."""
    times = []
    for _ in range(REQUESTS):
        start = time.perf_counter()
        # A connection each: on one kept alive, the server's second small write waits for the
        # client's delayed acknowledgement (40 ms).
        conn = http.client.HTTPConnection(host, timeout=60)
        conn.request("GET", path)
        response = conn.getresponse()
        body = response.read()
        conn.close()
        times.append((time.perf_counter() - start) * 1000)
        assert response.status == 200, (path, response.status, body)
    return sorted(times), body


def main(build, source, run_count, player_count, store="sqlite"):
    setup = Setup(build, source)
    try:
        if store == "postgresql":
            from pg_support import Postgres
            setup.postgres = Postgres(source)
            db = setup.postgres.database("reads")
            setup.postgres.database = lambda name: db
        else:
            db = os.path.join(setup.dir, "reads.sqlite")
        seconds = seed(setup.build, db, int(run_count), int(player_count))
        print("%s: %s runs among %s players seeded in %.1f s" % (store, run_count, player_count, seconds), flush=True)
        paths = [("top 100", "/api/top?limit=100")]
        for what, name in zip(("first", "middle", "last"), ranked_names(store, db)):
            paths.append(("player %s" % what, "/api/players/" + urllib.parse.quote(name)))
        # The SQLite board holds its file alone, so the names are read before it starts.
        board = setup.start_board("reads.sqlite", ["--workers", "0"])
        for what, path in paths:
            times, body = timed(board.url[len("http://"):], path)
            print("  %-14s median %7.2f ms, slowest %7.2f ms  %s" % (what, times[len(times) // 2], times[-1],
                                                                      body[:80].decode() if "player" in what else ""))
    finally:
        setup.close()


if __name__ == "__main__":
    main(*sys.argv[1:6])
