"""A store left by a board at schema version 1 (tests/board/upgrade/, made by upgrade_fixtures.py)
opened by this board: the same answers, the waiting runs verified as that board verified them, and
where each player stands. Then a player's two equal runs verified in the other order: the earlier
stays the best.
Usage: upgrade_test.py BUILD SOURCE [postgresql]  (the last: on a throw-away PostgreSQL, not SQLite)"""
import json
import os
import signal
import shutil
import subprocess
import sys
import urllib.parse

from board_support import Setup

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "upgrade")
# Runs each player sent, in every status.
RUNS_SENT = {"Alice": 3, "Bob": 3, "Carol": 2, "Dave <b>": 2, "Erin": 2, "Frank": 2, "Gina": 1}


def answers(board, ids):
    top = board.request("GET", "/api/top?limit=500")
    assert top[0] == 200, top
    return {"top": top[1], "runs": {i: board.request("GET", "/api/runs/%s" % i)[1] for i in ids}}


def player(board, name):
    return board.request("GET", "/api/players/" + urllib.parse.quote(name, safe=""))


def check_players(board, top):
    """Every ranked player stands where the top list has them; the others as they are."""
    for entry in top:
        # Asked in other case: only ASCII letters fold.
        asked = "".join(c.upper() if c.isascii() else c for c in entry["name"])
        status, standing = player(board, asked)
        assert status == 200 and standing == {"name": entry["name"], "best_cm": entry["distance_cm"],
                                              "rank": entry["rank"], "best_id": entry["id"],
                                              "runs": RUNS_SENT.get(entry["name"], 1)}, (entry, standing)
    assert player(board, "dave <B>") == (200, {"name": "Dave <b>", "best_cm": None, "rank": None,
                                               "best_id": None, "runs": 2})
    for name, status, says in [("Nobody", 404, "no such player"), ("a\u200bb", 400, "invisible"),
                               ("x" * 25, 400, "24")]:
        got = player(board, name)
        assert got[0] == status and says in got[1]["error"], (name, got)
    # The pages: the name shown as text, linked from the table by its encoded form.
    status, page = board.request("GET", "/players/" + urllib.parse.quote("Dave <b>"))
    assert status == 200 and "Dave &lt;b&gt;" in page and "<b>" not in page and "no verified run" in page, page
    status, page = board.request("GET", "/players/zO%C3%AB%20%3CI%3E")
    last = top[-1]
    assert status == 200 and "Zoë &lt;i&gt;" in page and ">%d<" % last["rank"] in page, page
    assert 'href="/runs/%d"' % last["id"] in page, page
    status, page = board.request("GET", "/")
    assert 'href="/players/Zo%C3%AB%20%3Ci%3E">Zoë &lt;i&gt;</a>' in page, page
    assert board.request("GET", "/players/Nobody")[0] == 404


def check_verdicts_out_of_order(setup):
    """Two equal runs of one player: the first held stopped in its check while the second is verified."""
    first, second = setup.variant(8), setup.variant(9)
    # Each check waits a second before it replays, so the first one is caught while it runs.
    board = setup.start_board("ties.sqlite", ["--workers", "2", "--submit-rate", "1000", "--test-fault", "pause"])
    status, one = board.submit("Twice", first)
    assert status == 202, one
    held = board.wait_for_check()
    os.kill(held, signal.SIGSTOP)
    try:
        status, two = board.submit("Twice", second, one["key"])
        assert status == 202, two
        assert board.verdict(two["id"])["status"] == "verified"
        assert board.request("GET", "/api/runs/%d" % one["id"])[1]["status"] == "pending", "the first check ended"
    finally:
        os.kill(held, signal.SIGCONT)
    assert board.verdict(one["id"])["status"] == "verified"
    status, top = board.request("GET", "/api/top?limit=500")
    assert [e["id"] for e in top if e["name"] == "Twice"] == [one["id"]], top
    assert player(board, "twice")[1]["best_id"] == one["id"]
    board.stop(signal.SIGTERM)


def main(build, source, store="sqlite"):
    setup = Setup(build, source)
    try:
        with open(os.path.join(FIXTURES, "expected.json")) as f:
            expected = json.load(f)[store]
        if store == "postgresql":
            from pg_support import Postgres
            setup.postgres = Postgres(source)
            url = setup.postgres.database("board")
            subprocess.run(["psql", url, "-Xq", "-v", "ON_ERROR_STOP=1", "-f", os.path.join(FIXTURES, "board.sql")],
                           check=True, capture_output=True, timeout=60)
            setup.postgres.database = lambda name: url
        else:
            shutil.copy(os.path.join(FIXTURES, "board.sqlite"), os.path.join(setup.dir, "board.sqlite"))
        ids = sorted(expected["before"]["runs"], key=int)

        # Opened without workers: the same answers as the board that left it, runs still waiting.
        board = setup.start_board("board.sqlite", ["--workers", "0", "--submit-rate", "1000"])
        assert answers(board, ids) == expected["before"]
        board.stop()
        # With a worker: the waiting runs verified, the table as that board's own after its verdicts.
        board = setup.start_board("board.sqlite", ["--workers", "1", "--submit-rate", "1000"])
        for i in ids:
            board.verdict(int(i))
        assert answers(board, ids) == expected["after"]

        # A new player as far as the last: ranked with them, listed after them.
        status, reply = board.submit("Zoë <i>", setup.variant(7))
        assert status == 202 and board.verdict(reply["id"])["status"] == "verified", reply
        status, top = board.request("GET", "/api/top?limit=500")
        last = dict(expected["after"]["top"][-1])
        assert top[:-1] == expected["after"]["top"] and top[-1]["distance_cm"] == last["distance_cm"], top
        assert top[-1]["rank"] == last["rank"] and top[-1]["name"] == "Zoë <i>", top
        check_players(board, top)
        board.stop()
        check_verdicts_out_of_order(setup)
        print("ok: %d runs upgraded on %s" % (len(ids), store))
    finally:
        setup.close()


if __name__ == "__main__":
    main(*sys.argv[1:4])
