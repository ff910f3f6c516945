"""The board under a hostile crowd on 127.0.0.1: one address holds only its share of connections,
a thousand clients trickling their headers and five thousand idle ones keep no reader from the
board, and each of them is dropped when its request's deadline passes, however often it sends a
byte. Bounded in connections and time; everything it opens it closes.

usage: crowd_test.py BUILD_DIR SOURCE_DIR"""
import resource
import selectors
import socket
import sys
import threading
import time
import urllib.request

from board_support import Setup

PER_ADDRESS = 64      # the board's default cap
TRICKLERS = 1000
IDLE = 5000
HEADER_SECONDS = 10   # the board's deadline for a whole request header


def open_from(address, port):
    """A non-blocking connection to the board from one loopback address."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind((address, 0))
    sock.setblocking(False)
    sock.connect_ex(("127.0.0.1", port))
    return sock


def closed_by_peer(sock, seconds):
    """True when the board closes the connection within `seconds` without answering."""
    sock.setblocking(True)
    sock.settimeout(seconds)
    try:
        return sock.recv(1) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def read_top(url, latencies, failures, stop):
    while not stop.is_set():
        start = time.monotonic()
        try:
            with urllib.request.urlopen(url + "/api/top?limit=100", timeout=5) as response:
                response.read()
                if response.status != 200:
                    failures.append(response.status)
        except OSError as error:
            failures.append(repr(error))
        latencies.append(time.monotonic() - start)
        time.sleep(0.02)


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    need = TRICKLERS + IDLE + 512
    if soft < need:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, need), hard))
    setup = Setup(sys.argv[1], sys.argv[2])
    sockets = []
    try:
        board = setup.start_board()
        status, reply = board.submit("Crowd", setup.best_run(setup.script("full_game.txt")))
        assert status == 202 and board.verdict(reply["id"])["status"] == "verified", reply
        port = int(board.url.rsplit(":", 1)[1])

        # One address holds its share; the next connection from it is closed at once, others are served.
        crowd = [open_from("127.0.0.2", port) for _ in range(PER_ADDRESS)]
        sockets += crowd
        time.sleep(0.5)
        extra = open_from("127.0.0.2", port)
        sockets.append(extra)
        assert closed_by_peer(extra, 5), "a connection past the per-address cap was kept"
        assert board.request("GET", "/api/top?limit=1")[0] == 200
        for sock in crowd:
            sock.close()

        # The crowd: tricklers send one byte of a request line at a time, the idle send nothing.
        opened = time.monotonic()
        tricklers = [open_from("127.0.1.%d" % (1 + i // 50), port) for i in range(TRICKLERS)]
        idle = [open_from("127.0.2.%d" % (1 + i // 50), port) for i in range(IDLE)]
        sockets += tricklers + idle
        latencies, failures, stop = [], [], threading.Event()
        reader = threading.Thread(target=read_top, args=(board.url, latencies, failures, stop))
        reader.start()
        request = b"GET /api/top HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 64
        sent, dropped = 0, {}
        selector = selectors.DefaultSelector()
        for sock in tricklers:
            selector.register(sock, selectors.EVENT_READ)
        deadline = opened + HEADER_SECONDS + 8
        while time.monotonic() < deadline and len(dropped) < len(tricklers):
            # A byte from every trickler still open, every half second: never idle, never done.
            for sock in tricklers:
                if sock.fileno() in dropped or sock.fileno() < 0:
                    continue
                try:
                    sock.send(request[sent % len(request):sent % len(request) + 1])
                except BlockingIOError:
                    pass
                except OSError:
                    dropped[sock.fileno()] = time.monotonic() - opened
            sent += 1
            for key, _ in selector.select(timeout=0.5):
                try:
                    gone = key.fileobj.recv(1) == b""
                except (BlockingIOError, InterruptedError):
                    gone = False
                except OSError:
                    gone = True
                if gone and key.fd not in dropped:
                    dropped[key.fd] = time.monotonic() - opened
                    selector.unregister(key.fileobj)
        stop.set()
        reader.join(timeout=30)
        selector.close()
        assert len(dropped) == len(tricklers), "%d of %d tricklers still held after %d s" % (
            len(tricklers) - len(dropped), len(tricklers), HEADER_SECONDS + 8)
        assert min(dropped.values()) >= HEADER_SECONDS - 1, sorted(dropped.values())[:5]
        idle_closed = sum(closed_by_peer(sock, max(0.01, deadline - time.monotonic())) for sock in idle)
        assert idle_closed == len(idle), "%d of %d idle connections still held" % (len(idle) - idle_closed, len(idle))
        assert not failures, failures[:5]
        assert len(latencies) >= 50, len(latencies)
        ordered = sorted(latencies)
        print("reads during the crowd: %d, p50 %.1f ms, p99 %.1f ms, max %.1f ms" % (
            len(ordered), 1000 * ordered[len(ordered) // 2], 1000 * ordered[len(ordered) * 99 // 100],
            1000 * ordered[-1]))

        # A body sent too slowly for its length is cut at its deadline, and nothing is stored.
        slow = open_from("127.0.0.3", port)
        sockets.append(slow)
        slow.setblocking(True)
        slow.sendall(b"POST /api/runs?name=Slow HTTP/1.1\r\nHost: x\r\nContent-Length: 10000\r\n\r\n")
        start = time.monotonic()
        slow.settimeout(0.5)
        cut = None
        while time.monotonic() - start < 10 and cut is None:
            try:
                slow.send(b"#" * 50)
                if slow.recv(1) == b"":
                    cut = time.monotonic() - start
            except socket.timeout:
                pass
            except OSError:
                cut = time.monotonic() - start
        assert cut is not None and 2 <= cut <= 6, cut
        status, top = board.request("GET", "/api/top")
        assert status == 200 and [e["name"] for e in top] == ["Crowd"], top
        print("crowd_test: passed")
    finally:
        for sock in sockets:
            sock.close()
        setup.close()


if __name__ == "__main__":
    main()
