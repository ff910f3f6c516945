"""Faults of the board's own never reject a run: a check killed or stopped from outside, a verifier
killed from outside and a check that breaks its sandbox are tried again (held as `error` after
three attempts); a run that really overruns its CPU time is rejected for it; the rules version, not
the program version, decides.
Usage: faults_test.py BUILD SOURCE [postgresql]  (the last: on a throw-away PostgreSQL, not SQLite)"""
import os
import re
import signal
import sqlite3
import sys

from board_support import Setup


def edit(run, old, new):
    text = run.decode()
    assert old in text, old
    return text.replace(old, new, 1).encode()


def header(run, field):
    return re.search(rb"^# %s: (.*)$" % field.encode(), run, re.M).group(1).decode()


def attempts(setup, board, run_id):
    """(status, attempts, verdicts) of a run as stored; stops a SQLite board, whose file it owns."""
    query = "SELECT status, attempts, verdicts FROM runs WHERE id = %d" % run_id
    if setup.postgres:
        return tuple(setup.postgres.sql(board.db, query)[0])
    board.stop()
    with sqlite3.connect(board.db) as db:
        return tuple(str(v) for v in db.execute(query).fetchone())


def killed_from_outside(setup, run, sig, extra, db, whom="check"):
    """A check (or its verifier) SIGKILLed or SIGSTOPped while it runs: the run is verified on its
    second attempt."""
    board = setup.start_board(db, ["--workers", "1", "--test-fault", "pause"] + extra)
    status, reply = board.submit("Rocky", run)
    assert status == 202, reply
    check = board.wait_for_check()
    os.kill(check if whom == "check" else board.child_pids()[0], sig)
    verdict = board.verdict(reply["id"], 120)
    assert verdict["status"] == "verified" and verdict["distance_cm"] == verdict["claimed_cm"], (sig, verdict)
    assert attempts(setup, board, reply["id"]) == ("verified", "2", "1"), sig


def sandbox_broken(setup, run, fault, db):
    """A check that opens a file or a socket is killed by its sandbox: tried again, then held as error."""
    board = setup.start_board(db, ["--workers", "1", "--test-fault", fault])
    status, reply = board.submit("Sandy", run)
    assert status == 202, reply
    verdict = board.verdict(reply["id"], 120)
    assert verdict["status"] == "error" and "sandbox" in verdict["reason"], (fault, verdict)
    assert verdict["distance_cm"] is None, verdict
    status, top = board.request("GET", "/api/top")
    assert status == 200 and top == [], top
    # Held, not rejected: the same game cannot come in again beside it.
    assert board.submit("Other", run)[0] == 409
    assert attempts(setup, board, reply["id"]) == ("error", "3", "1"), fault


def over_cpu(setup, run, db):
    """A run of 250,000 passes (the most a run may claim), a hundred more games played on after its
    own, checked ten times over (a slow machine) against a one-second CPU limit: some seconds of CPU."""
    passes = int(header(run, "passes"))
    game = "".join(setup.script("full_game.txt").splitlines(True)[2:]).encode()
    more, total = b"", passes
    while total + 2000 < 250000:
        more += game
        total += sum(int(line.split()[0]) for line in game.decode().splitlines() if line.strip() and line[0] != "#")
    more += b"%d 320 240 0\n" % (250000 - total)
    long_run = edit(run, "# passes: %d" % passes, "# passes: 250000") + more
    board = setup.start_board(db, ["--workers", "1", "--verify-cpu", "1", "--test-fault", "slow"])
    # As a text body: the HTTP library refuses a form body (what urllib sends by default) over 8 KB.
    status, reply = board.request("POST", "/api/runs?name=Hog", long_run, {"Content-Type": "text/plain"})
    assert status == 202, reply
    verdict = board.verdict(reply["id"], 120)
    used = re.match(r"the replay reached its limit of 1 CPU seconds \((\d+\.\d\d) s measured\)$", verdict["reason"])
    # The kernel counts CPU time by its clock ticks, the measure by the precise run time: on a busy
    # machine the two part by a tenth or more.
    assert verdict["status"] == "rejected" and used and float(used.group(1)) >= 0.5, verdict
    assert attempts(setup, board, reply["id"]) == ("rejected", "1", "1")


def rules(setup, runs, db):
    """Old files verify, a later program version of the same rules verifies, unknown rules get a 422."""
    board = setup.start_board(db, ["--workers", "1", "--submit-rate", "1000"])

    def lines(run):
        return "# version: %s\n" % header(run, "version"), "# rules: %s\n" % header(run, "rules")

    old = edit(runs[0], "".join(lines(runs[0])), "# version: 1.0.0\n")
    later = edit(runs[1], lines(runs[1])[0], "# version: 1.0.1\n")
    unknown = edit(runs[2], lines(runs[2])[1], "# rules: 99\n")
    # (what, body, HTTP status, verdict or what the error says)
    cases = [
        ("a file of 1.0.0, with no rules line", old, 202, "verified"),
        ("a run of a later release", later, 202, "verified"),
        ("unknown rules", unknown, 422, "played under rules 99; this board verifies runs of rules 1"),
        ("a later release's run again, as this version wrote it", runs[1], 409, "already"),
    ]
    for k, (what, body, want, says) in enumerate(cases):
        status, reply = board.submit("Ruler%d" % k, body)
        assert status == want, (what, status, reply)
        if want == 202:
            verdict = board.verdict(reply["id"], 120)
            assert verdict["status"] == says and verdict["distance_cm"] == verdict["claimed_cm"], (what, verdict)
        else:
            assert says in reply["error"], (what, reply)


def main(build, source, store="sqlite"):
    setup = Setup(build, source)
    try:
        if store == "postgresql":
            from pg_support import Postgres
            setup.postgres = Postgres(source)
        runs = [setup.variant(k) for k in range(30, 35)]
        killed_from_outside(setup, runs[0], signal.SIGKILL, [], "killed.sqlite")
        killed_from_outside(setup, runs[1], signal.SIGSTOP, ["--verify-wall", "5"], "stopped.sqlite")
        killed_from_outside(setup, runs[2], signal.SIGKILL, [], "verifier.sqlite", whom="verifier")
        for fault, run in (("open", runs[2]), ("socket", runs[3])):
            sandbox_broken(setup, run, fault, fault + ".sqlite")
        over_cpu(setup, runs[4], "cpu.sqlite")
        rules(setup, runs, "rules.sqlite")
        print("ok: killed and stopped checks tried again, sandbox breaks held as error, a CPU overrun rejected")
    finally:
        setup.close()


if __name__ == "__main__":
    main(*sys.argv[1:4])
