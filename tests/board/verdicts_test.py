"""The board's verdicts: every kind of submission against its answer and, once replayed, its verdict.
Usage: verdicts_test.py BUILD SOURCE [postgresql]  (the last: on a throw-away PostgreSQL, not SQLite)"""
import os
import re
import signal
import subprocess
import sys
import urllib.parse

from board_support import Setup


def edit(run, old, new):
    text = run.decode()
    assert old in text, old
    return text.replace(old, new, 1).encode()


def header(run, field):
    return re.search(rb"^# %s: (.*)$" % field.encode(), run, re.M).group(1).decode()


def check_options(setup):
    exe = setup.board_exe
    for args, status in [(["--help"], 0), (["--bogus"], 2), (["--workers", "x"], 2), (["--workers", "65"], 2),
                         (["--db", "postgres:x"], 2), (["--verify", "--workers", "0"], 2), (["--lease", "0"], 2),
                         (["--listen", "nowhere"], 2), (["--db"], 2),
                         (["--game", setup.dir, "--workers", "1"], 2)]:
        got = subprocess.run([exe] + args, capture_output=True, timeout=30).returncode
        assert got == status, (args, got)


def main(build, source, store="sqlite"):
    setup = Setup(build, source)
    try:
        if store == "postgresql":
            from pg_support import Postgres
            setup.postgres = Postgres(source)
        check_options(setup)
        single = setup.best_run(setup.script("full_game.txt"))
        # Two games in one run of the program: the second sets the best, starting later in the sequence.
        game = "".join(setup.script("full_game.txt").splitlines(True)[2:])
        later = setup.best_run(game + game + "1 320 240 0 esc\n")
        assert b"\nrandom 0\n" not in later and header(later, "distance") != header(single, "distance")
        v = [setup.variant(k) for k in range(1, 6)]
        passes = header(v[1], "passes")
        cut = v[2][:v[2].rindex(b"\n", 0, len(v[2]) - 1) + 1]

        board = setup.start_board(extra=["--workers", "2", "--submit-rate", "1000"])
        status, first = board.submit("Alice", single)
        assert status == 202 and first["status"] == "pending" and len(first["key"]) == 64, (status, first)
        alice = first["key"]
        # (what, name, key, body, HTTP status, verdict, what the reason or error says)
        cases = [
            ("a later game of a run, the name in other case", "aLICE", alice, later, 202, "verified", ""),
            ("a raised distance", "Mallory", None, edit(v[0], "# distance: ", "# distance: 1"), 202, "rejected",
             "differs: the file claims 1"),
            ("a changed pass count", "Mallory2", None, edit(v[1], "# passes: " + passes,
                                                            "# passes: %d" % (int(passes) + 1)), 400, None,
             "header says %d" % (int(passes) + 1)),
            ("a pass added, the count raised to match", "Mallory3", None,
             edit(v[1], "# passes: " + passes, "# passes: %d" % (int(passes) + 1)) + b"1 320 240 0\n", 202,
             "rejected", "differs"),
            ("edited inputs", "Mallory4", None, edit(v[3], "\n1 400 200 4\n", "\n1 400 200 0\n"), 202, "rejected",
             "differs"),
            ("a cut file", "Mallory5", None, cut, 400, None, "cut short or edited"),
            ("garbage", "Mallory6", None, b"\x89PNG\r\n\x1a\n\0\0garbage", 400, None, "binary"),
            ("text that is no run", "Mallory6", None, b"hello\n", 400, None, "not a best run file"),
            ("an empty body", "Mallory6", None, b"", 400, None, "empty"),
            ("another version", "Vera", None, edit(v[4], "# version: ", "# version: 0.9."), 202, "rejected",
             "made by game version 0.9.1.0.0; this board verifies version "),
            ("a run already on the board under another name", "Thief", None, single, 409, None, "already"),
            ("that run respaced, a line split in two", "Thief", None,
             edit(single, "\n5 320 240 0\n", "\n2 320  240 0\n# hm\n3 320 240 0\n"), 409, None, "already"),
            ("the same run under its own name again", "Alice", alice, single, 409, None, "already"),
            ("an unknown name with someone's key", "Nobody", alice, v[2], 403, None, "no one holds this name"),
            ("a taken name with a wrong key", "ALICE", "0" * 64, v[2], 403, None, "does not hold"),
            ("a taken name without a key", "alice", None, v[2], 403, None, "send its key"),
            ("a key that is not Bearer", "Alice", None, v[2], 400, None, "Bearer"),
            ("an empty name", "", None, v[2], 400, None, "empty"),
            ("a name of 25 characters", "x" * 25, None, v[2], 400, None, "24"),
            ("a control character", "a\x07b", None, v[2], 400, None, "control"),
            ("a zero-width space", "a\u200bb", None, v[2], 400, None, "invisible"),
            ("a right-to-left override", "\u202eevil", None, v[2], 400, None, "invisible"),
            ("a blank end", "Bob ", None, v[2], 400, None, "space"),
            ("over the size limit", "Big", None, v[2] + b"#" * (700 * 1024), 413, None, ""),
        ]
        accepted = [(first["id"], "the first run", "verified", "")]
        for what, name, key, body, want, verdict, says in cases:
            if what == "a key that is not Bearer":
                status, reply = board.request("POST", "/api/runs?name=Alice", body, {"Authorization": "Basic x"})
            else:
                status, reply = board.submit(name, body, key)
            assert status == want, (what, status, reply)
            if want == 202:
                assert "key" not in reply or key is None, (what, reply)
                accepted.append((reply["id"], what, verdict, says))
            elif want == 409:
                assert reply["id"] == first["id"] and says in reply["error"], (what, reply)
            elif says:
                assert says in reply["error"], (what, reply)
        for run_id, what, verdict, says in accepted:
            run = board.verdict(run_id)
            assert run["status"] == verdict and says in run["reason"], (what, run)
            if verdict == "verified":
                assert run["distance_cm"] == run["claimed_cm"] and run["reason"] == "", (what, run)
            else:
                assert run["distance_cm"] is None, (what, run)

        # The ranked distance is the computed one, each player's best once, and the files come back as sent.
        status, top = board.request("GET", "/api/top?limit=10")
        assert status == 200 and [(e["rank"], e["name"]) for e in top] == [(1, "Alice")], top
        assert top[0]["distance_cm"] == int(header(later, "distance").replace(".", "").split()[0]), top
        assert board.request("GET", "/runs/%d.txt" % first["id"]) == (200, single.decode())
        # The records feed and a player's every run, newest first, read from this store.
        status, feed = board.request("GET", "/records.atom")
        assert status == 200 and "/runs/%d</id>" % top[0]["id"] in feed.split("<entry>")[1], feed
        runs = board.request("GET", "/api/players/Alice")[1]["runs"]
        status, page = board.request("GET", "/players/Alice")
        listed = [int(i) for i in re.findall(r'<tr><td class="date">[^<]*</td><td class="\w+"><a href="/runs/(\d+)"', page)]
        assert status == 200 and len(listed) == runs > 1 and listed == sorted(listed, reverse=True), (listed, runs)
        assert first["id"] in listed and top[0]["id"] in listed, listed
        for path, want in [("/api/runs/999999", 404), ("/api/top?limit=0", 400), ("/api/top?limit=x", 400),
                           ("/runs/999999", 404), ("/runs/999999.txt", 404)]:
            assert board.request("GET", path)[0] == want, path
        # After a rejection the same inputs may come again, honestly this time.
        status, reply = board.submit("Mallory", v[0])
        assert status == 403, reply  # Mallory's name was claimed by the raised run's key
        status, reply = board.submit("Honest", v[0])
        assert status == 202 and board.verdict(reply["id"])["status"] == "verified", reply

        # From the command line: the first run claims the name and keeps its key in Data/, the next uses it.
        folder = os.path.join(setup.dir, "cli")
        os.makedirs(os.path.join(folder, "Data"))
        for k, run in enumerate([v[2], setup.variant(6)]):
            with open(os.path.join(folder, "run%d.txt" % k), "wb") as f:
                f.write(run)
        cli = [setup.replay_exe, "--submit", board.url + "/", "--name", "Cli Player"]
        for file, want, says in [("run0.txt", 0, "verified: "), ("run1.txt", 0, "verified: "),
                                 ("run1.txt", 1, "already on the board")]:
            done = subprocess.run(cli + [file], cwd=folder, capture_output=True, text=True, timeout=120)
            assert done.returncode == want and says in done.stdout, (file, done)
        with open(os.path.join(folder, "Data", "BoardKeys.txt")) as f:
            assert f.read().count("\tCli Player\t") == 1

        # Too fast: a board allowing two submissions a minute answers the third with 429 before reading it.
        slow = setup.start_board("slow.sqlite", ["--workers", "0", "--submit-rate", "2"])
        answers = [slow.submit("Quick", b"not a run")[0] for _ in range(3)]
        assert answers == [400, 400, 429], answers
        print("ok: %d cases" % len(cases))
    finally:
        setup.close()


if __name__ == "__main__":
    main(*sys.argv[1:4])
