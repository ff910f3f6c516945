"""One submission limit across web processes: two web processes on one throw-away PostgreSQL, a
client sending to both in turn gets 429 at the one limit; X-Forwarded-For from an address that is
not a trusted proxy changes nothing, while the trusted proxy's names the client, who is limited
and logged as that address; /healthz answers 503 while the database is away.
Usage: shared_limit_test.py BUILD SOURCE"""
import http.client
import sys
import urllib.parse

from board_support import Setup
from pg_support import Postgres, wait_until, web

LIMIT = 4
PROXY = "127.0.0.2"


def submit_from(board, source, forwarded=None):
    """The status of a submission (a body that is no run: the limit is taken before any check)."""
    parts = urllib.parse.urlsplit(board.url)
    conn = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30, source_address=(source, 0))
    headers = {"Content-Type": "text/plain"}
    if forwarded:
        headers["X-Forwarded-For"] = forwarded
    try:
        conn.request("POST", "/api/runs?name=Limited", body=b"not a run", headers=headers)
        response = conn.getresponse()
        response.read()
        return response.status
    finally:
        conn.close()


def main(build, source):
    setup = Setup(build, source)
    setup.keep_logs = True
    try:
        setup.postgres = Postgres(source)
        db = setup.postgres.database("limit")
        extra = ["--workers", "0", "--submit-rate", str(LIMIT), "--trusted-proxy", PROXY]
        boards = [web(setup, db, extra), web(setup, db, extra)]

        # One client, both processes in turn: the limit is one.
        got = [submit_from(boards[i % 2], "127.0.0.1") for i in range(LIMIT + 2)]
        assert got == [400] * LIMIT + [429, 429], got
        # A header naming another client, from an address that is no trusted proxy: still limited.
        assert submit_from(boards[0], "127.0.0.1", "198.51.100.7") == 429
        assert submit_from(boards[1], "127.0.0.3", "127.0.0.1") == 400  # counted as 127.0.0.3 itself

        # Through the trusted proxy each client has its own limit, shared by both processes; an
        # address a client put in front of the proxy's own is not believed.
        got = [submit_from(boards[i % 2], PROXY, "203.0.113.9, 198.51.100.7") for i in range(LIMIT + 1)]
        assert got == [400] * LIMIT + [429], got
        assert submit_from(boards[1], PROXY, "198.51.100.8") == 400
        assert submit_from(boards[0], PROXY, "not an address") == 400  # the proxy's own count
        rows = dict(setup.postgres.sql(db, "SELECT address, tokens FROM submit_buckets"))
        assert {"127.0.0.1", "127.0.0.3", "198.51.100.7", "198.51.100.8", PROXY} <= set(rows), rows
        assert "203.0.113.9" not in rows, rows
        logs = boards[0].log_text() + boards[1].log_text()
        assert "address=198.51.100.7 method=POST route=/api/runs status=429" in logs, logs

        # The health check follows the store: 503 while the database is away, 200 once it is back.
        assert boards[0].request("GET", "/healthz")[0] == 200
        setup.postgres.halt()
        try:
            status, health = boards[0].request("GET", "/healthz")
            assert status == 503 and health["store"] == "down", (status, health)
        finally:
            setup.postgres.resume()
        wait_until("the board's health", lambda: boards[0].request("GET", "/healthz")[0] == 200)
    finally:
        setup.close()
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
