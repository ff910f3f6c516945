"""The board killed (SIGKILL) while runs wait and while one is being verified, then started again:
every accepted run is verified exactly once and none is lost.
Usage: restart_test.py BUILD SOURCE"""
import signal
import sqlite3
import sys

from board_support import Setup


def main(build, source):
    setup = Setup(build, source)
    try:
        runs = [setup.variant(k) for k in range(10, 16)]
        # Each check waits a second before it replays, so the kill finds a run being verified
        # however fast the machine replays.
        board = setup.start_board(extra=["--workers", "1", "--submit-rate", "1000", "--test-fault", "pause"])
        accepted, key = [], None
        for round_runs in (runs[:3], runs[3:]):
            for run in round_runs:
                status, reply = board.submit("Rocky", run, key)
                assert status == 202, reply
                key = reply.get("key", key)
                accepted.append(reply["id"])
            # Killed while the first of this round is being replayed and the rest wait.
            board.wait_for_check()
            board.stop(signal.SIGKILL)
            board.start()
        for run_id in accepted:
            assert board.verdict(run_id)["status"] == "verified", run_id
        board.stop()
        with sqlite3.connect(board.db) as db:
            rows = db.execute("SELECT id, status, verdicts FROM runs ORDER BY id").fetchall()
            attempts = db.execute("SELECT MAX(attempts) FROM runs").fetchone()[0]
        assert rows == [(i, "verified", 1) for i in accepted], rows
        assert attempts >= 2, "no run was caught while being verified"
        print("ok: %d runs, each verified once" % len(rows))
    finally:
        setup.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
