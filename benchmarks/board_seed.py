"""Fills an empty board store with verified runs, for the read benchmarks.

  python3 benchmarks/board_seed.py BUILD STORE RUNS PLAYERS [SEED]

STORE is a SQLite file or a postgresql:// address. The board in BUILD makes the store's tables
(its own migrations), then RUNS verified runs among PLAYERS players go in as the board itself
writes them: names with key hashes, runs with a placeholder body and inputs of their own, each
player's best in player_bests and the 10 m counts in best_spans (in SQLite by the store's own
triggers, in PostgreSQL written whole). Player k is named Player0000k; run i is player
((i - 1) mod PLAYERS) + 1's, at a distance drawn around 2 km. Prints the seconds it took."""
import os
import random
import re
import signal
import subprocess
import sqlite3
import sys
import time

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BODY = "# StoneStomp best run: a placeholder of the seeding tool\n"
SPAN_CM = 1000  # the width of the store's best_spans
START = 1796083200  # 2026-12-01T00:00:00Z: run i is submitted i seconds later


def game_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"^project\(\S+ VERSION (\S+)", f.read(), re.M).group(1)


def utc(seconds):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(seconds))


def make_tables(build, store):
    """Starts the board on the store long enough for it to migrate, and checks the store is empty."""
    db = store if "://" in store else "sqlite:" + store
    board = subprocess.Popen([os.path.join(build, "board", "stonestomp-board"), "--db", db, "--listen",
                              "127.0.0.1:0", "--workers", "0"], stdout=subprocess.PIPE, text=True)
    line = board.stdout.readline()
    board.send_signal(signal.SIGTERM)
    board.wait(timeout=30)
    board.stdout.close()
    if "http://" not in line:
        raise RuntimeError("the board did not open " + store)


def players(count):
    """(id, name_key, display, key_hash, created) of each player."""
    for k in range(1, count + 1):
        display = "Player%07d" % k
        yield k, display.lower(), display, "%064x" % (k * 2654435761), utc(START)


def runs(count, player_count, seed, best):
    """Each run as the board leaves it once verified, in run order; `best` gets each player's best."""
    draw = random.Random(seed)
    version = game_version()
    for i in range(1, count + 1):
        player = (i - 1) % player_count + 1
        distance = max(1000, min(600000, int(draw.gauss(200000, 40000))))
        passes = distance // 190
        submitted = START + i
        # A run goes further than its player's best, or the earlier one stays the best.
        if player not in best or distance > best[player][2]:
            best[player] = (player, i, distance, passes, utc(submitted))
        yield (i, player, BODY, "%064x" % i, version, distance, passes, "verified", distance, "",
               utc(submitted), "127.0.0.1", None, draw.getrandbits(62), 1, 1, utc(submitted + 2))


RUN_COLUMNS = ("id, name_id, body, inputs_hash, version, claimed_cm, passes, status, distance_cm, reason, "
               "submitted, address, lease_until, lease_token, attempts, verdicts, decided")
BEST_COLUMNS = "name_id, run_id, distance_cm, passes, submitted"


def seed_sqlite(file, run_count, player_count, seed_number):
    db = sqlite3.connect(file, isolation_level=None)
    try:
        db.execute("PRAGMA synchronous=OFF")
        db.execute("PRAGMA cache_size=-524288")
        if db.execute("SELECT COUNT(*) FROM names").fetchone()[0] != 0:
            raise RuntimeError(file + " already holds players")
        db.execute("BEGIN")
        db.executemany("INSERT INTO names (id, name_key, display, key_hash, created) VALUES (?, ?, ?, ?, ?)",
                       players(player_count))
        best = {}
        db.executemany("INSERT INTO runs (%s) VALUES (%s)" % (RUN_COLUMNS, ", ".join("?" * 17)),
                       runs(run_count, player_count, seed_number, best))
        db.executemany("INSERT INTO player_bests (%s) VALUES (?, ?, ?, ?, ?)" % BEST_COLUMNS,
                       sorted(best.values()))
        db.execute("COMMIT")
        db.execute("ANALYZE")
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    finally:
        db.close()


def copy_text(value):
    if value is None:
        return "\\N"
    if isinstance(value, int):
        return str(value)
    return value.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def seed_postgres(url, run_count, player_count, seed_number):
    if subprocess.run(["psql", url, "-XtAc", "SELECT COUNT(*) FROM names"], capture_output=True, text=True,
                      check=True).stdout.strip() != "0":
        raise RuntimeError(url + " already holds players")
    body = "\\\\x" + BODY.encode().hex()
    psql = subprocess.Popen(["psql", url, "-Xq", "-v", "ON_ERROR_STOP=1"], stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, text=True)
    out = psql.stdin
    out.write("BEGIN;\nCOPY names (id, name_key, display, key_hash, created) FROM STDIN;\n")
    for row in players(player_count):
        out.write("\t".join(copy_text(v) for v in row) + "\n")
    out.write("\\.\nCOPY runs (%s) FROM STDIN;\n" % RUN_COLUMNS)
    best = {}
    for row in runs(run_count, player_count, seed_number, best):
        out.write("\t".join(body if n == 2 else copy_text(v) for n, v in enumerate(row)) + "\n")
    # The 10 m counts written whole: the store's trigger counting a million bests one by one in one
    # transaction piles up versions of the same few rows.
    out.write("\\.\nALTER TABLE player_bests DISABLE TRIGGER USER;\n"
              "COPY player_bests (%s) FROM STDIN;\n" % BEST_COLUMNS)
    spans = {}
    for row in sorted(best.values()):
        out.write("\t".join(copy_text(v) for v in row) + "\n")
        spans[row[2] // SPAN_CM] = spans.get(row[2] // SPAN_CM, 0) + 1
    out.write("\\.\nALTER TABLE player_bests ENABLE TRIGGER USER;\nCOPY best_spans (span, players) FROM STDIN;\n")
    for span, count in sorted(spans.items()):
        out.write("%d\t%d\n" % (span, count))
    out.write("\\.\n"
              "SELECT setval(pg_get_serial_sequence('names', 'id'), %d, %s);\n"
              "SELECT setval(pg_get_serial_sequence('runs', 'id'), %d, %s);\n"
              "COMMIT;\nVACUUM ANALYZE;\n"
              % (max(player_count, 1), player_count > 0, max(run_count, 1), run_count > 0))
    out.close()
    if psql.wait() != 0:
        raise RuntimeError("psql could not fill " + url)


def seed(build, store, run_count, player_count, seed_number=1):
    started = time.monotonic()
    make_tables(build, store)
    if "://" in store:
        seed_postgres(store, run_count, player_count, seed_number)
    else:
        seed_sqlite(store, run_count, player_count, seed_number)
    return time.monotonic() - started


def main(build, store, run_count, player_count, seed_number=1):
    seconds = seed(build, store, int(run_count), int(player_count), int(seed_number))
    print("%s: %s verified runs among %s players in %.1f s" % (store, run_count, player_count, seconds))


if __name__ == "__main__":
    main(*sys.argv[1:6])
