"""Makes the stores of tests/board/upgrade/ with a board at schema version 1 (commit 8b53147) and
records what that board answers, for upgrade_test.py. Not run by the tests.
Usage: upgrade_fixtures.py BUILD_OF_8b53147 SOURCE"""
import json
import os
import re
import shutil
import subprocess
import sys

from board_support import Setup
from pg_support import Postgres


def game(setup, charge, both):
    """full_game.txt with the rear arm charged `charge` frames and both arms `both` frames."""
    text = setup.script("full_game.txt").replace("70 500 100 1", "%d 500 100 1" % charge, 1)
    return setup.best_run(text.replace("40 -200 50 3", "%d -200 50 3" % both, 1))


def raised(run):
    """A forgery: the claimed distance raised, the inputs left as they are."""
    return re.sub(rb"# distance: ", b"# distance: 1", run, count=1)


def runs(setup):
    """(name, run) submitted and verified first, then (name, run) left waiting."""
    decided = [("Alice", game(setup, 10, 10)), ("Alice", game(setup, 20, 40)), ("alice", game(setup, 30, 10)),
               ("Bob", setup.variant(1)), ("Bob", setup.variant(2)), ("Carol", setup.variant(3)),
               ("Dave <b>", raised(setup.variant(4))), ("Erin", game(setup, 60, 40)),
               ("Erin", raised(game(setup, 40, 40))), ("Frank", game(setup, 10, 40))]
    waiting = [("Bob", game(setup, 60, 10)), ("Carol", setup.variant(5)), ("Gina", game(setup, 50, 40)),
               ("Dave <b>", raised(game(setup, 40, 10))), ("Frank", game(setup, 50, 10))]
    return decided, waiting


def answers(board, ids):
    top = board.request("GET", "/api/top?limit=500")[1]
    return {"top": top, "runs": {str(i): board.request("GET", "/api/runs/%d" % i)[1] for i in ids}}


def make(setup, decided, waiting, db, copy):
    """Submits the runs to a board at `db`, then calls copy() to keep the store; returns the
    answers of the board before and after it verifies the waiting runs."""
    keys, ids = {}, []

    def submit(board, name, run):
        status, reply = board.submit(name, run, keys.get(name.lower()))
        assert status == 202, (name, status, reply)
        keys.setdefault(name.lower(), reply.get("key"))
        ids.append(reply["id"])

    board = setup.start_board(db, ["--workers", "1", "--submit-rate", "1000"])
    for name, run in decided:
        submit(board, name, run)
        board.verdict(ids[-1])
    board.stop()
    board = setup.start_board(db, ["--workers", "0", "--submit-rate", "1000"])
    for name, run in waiting:
        submit(board, name, run)
    before = answers(board, ids)
    board.stop()
    copy()
    board = setup.start_board(db, ["--workers", "1"])
    for i in ids:
        board.verdict(i)
    after = answers(board, ids)
    board.stop()
    return {"before": before, "after": after}


def main(build, source):
    out = os.path.join(source, "tests", "board", "upgrade")
    setup = Setup(build, source)
    try:
        decided, waiting = runs(setup)
        sqlite_file = os.path.join(setup.dir, "board.sqlite")
        expected = {"sqlite": make(setup, decided, waiting, "board.sqlite",
                                   lambda: shutil.copy(sqlite_file, os.path.join(out, "board.sqlite")))}
        setup.postgres = Postgres(source)
        url = setup.postgres.database("board")

        def dump():
            with open(os.path.join(out, "board.sql"), "w") as f:
                subprocess.run(["pg_dump", "--no-owner", "--no-privileges", url], stdout=f, check=True, timeout=60)

        # The PostgreSQL board gets a database of its own, made before it starts.
        setup.postgres.database = lambda name: url
        expected["postgresql"] = make(setup, decided, waiting, "board", dump)
        with open(os.path.join(out, "expected.json"), "w") as f:
            json.dump(expected, f, indent=1, ensure_ascii=False, sort_keys=True)
            f.write("\n")
    finally:
        setup.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
