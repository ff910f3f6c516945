"""A bounded load on a board on 127.0.0.1, and the cost of verification; ends by itself.

  python3 benchmarks/board_load.py BUILD SOURCE [WORKERS] [GOOD_RUNS]

Makes GOOD_RUNS distinct best runs with the replay tool, times the headless replay and --verify
of each (CPU seconds per 10,000 passes), then starts a board with WORKERS workers and sends, from
50 clients at once, every good run, an edited copy of each (raised distance), a duplicate of each
under another name and a malformed body, while 200 readers fetch /api/top and / until every run
has its verdict. Prints verified runs per second per worker and the readers' latency."""
import os
import queue
import random
import resource
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "board"))
from board_support import Setup  # noqa: E402

CLIENTS, READERS, MOST_READS_EACH, MOST_SECONDS = 50, 200, 400, 300


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def passes_of(run):
    return int(run.split(b"# passes: ")[1].split(b"\n")[0])


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))] if values else float("nan")


def under_load(submitter, clients, fetch, readers, most_reads):
    """Runs `clients` submitters to their end while `readers` readers time fetch(n, i), an HTTP
    status. Returns the submitters' seconds, the read latencies, the failed reads by status, and a
    function that stops the readers."""
    done, latencies, failed, lock = threading.Event(), [], {}, threading.Lock()

    def reader(n):
        for i in range(most_reads):
            if done.is_set():
                return
            start = time.perf_counter()
            try:
                status = fetch(n, i)
            except OSError as error:
                status = type(error).__name__
            with lock:
                if status == 200:
                    latencies.append(time.perf_counter() - start)
                else:
                    failed[str(status)] = failed.get(str(status), 0) + 1

    started = time.time()
    threads = [threading.Thread(target=submitter, args=(n,)) for n in range(clients)]
    readers_ = [threading.Thread(target=reader, args=(n,)) for n in range(readers)]
    for t in threads + readers_:
        t.start()
    for t in threads:
        t.join()

    def stop():
        done.set()
        for t in readers_:
            t.join()
    return time.time() - started, latencies, failed, stop


def verify_cost(setup, runs):
    folder = os.path.join(setup.dir, "cost")
    os.makedirs(os.path.join(folder, "Data"))
    for part in ("image", "sound"):
        os.symlink(os.path.join(setup.game, part), os.path.join(folder, part))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    costs = {}
    for mode in ("replay", "verify"):
        before = child_cpu()
        for i, run in enumerate(runs):
            path = os.path.join(folder, "run%d.txt" % i)
            with open(path, "wb") as f:
                f.write(run)
            args = [setup.replay_exe, path] if mode == "replay" else [setup.replay_exe, "--verify", path]
            subprocess.run(args, cwd=folder, env=env, check=True, capture_output=True, timeout=120)
        costs[mode] = (child_cpu() - before) / sum(passes_of(r) for r in runs) * 10000
    return costs


def main(build, source, workers=2, good=30):
    setup = Setup(build, source)
    try:
        t0 = time.time()
        runs = [setup.variant(100 + k) for k in range(good)]
        print("made %d good runs of %d passes on average in %.1f s" %
              (good, sum(map(passes_of, runs)) // good, time.time() - t0))
        cost = verify_cost(setup, runs)
        print("CPU seconds per 10,000 passes: headless replay %.3f, --verify %.3f (ratio %.2f)" %
              (cost["replay"], cost["verify"], cost["verify"] / cost["replay"]))

        board = setup.start_board(extra=["--workers", str(workers), "--submit-rate", "1000000"])
        jobs = []
        for i, run in enumerate(runs):
            raised = run.replace(b"# distance: ", b"# distance: 1", 1)
            jobs += [("good", run), ("edited", raised), ("duplicate", run), ("malformed", b"junk %d\n" % i)]
        random.Random(23).shuffle(jobs)
        work = queue.Queue()
        for job in jobs:
            work.put(job)
        answers, accepted, lock = {}, [], threading.Lock()

        def submitter(n):
            key = None
            while True:
                try:
                    kind, body = work.get_nowait()
                except queue.Empty:
                    return
                try:
                    status, reply = board.submit("load-%d" % n, body, key)
                except OSError as error:
                    status, reply = type(error).__name__, {}
                with lock:
                    answers[(kind, status)] = answers.get((kind, status), 0) + 1
                    if status == 202:
                        accepted.append((reply["id"], passes_of(body)))
                        key = reply.get("key", key)

        started = time.time()
        submitted, latencies, failed, stop_readers = under_load(
            submitter, CLIENTS,
            lambda n, i: board.request("GET", "/api/top?limit=50" if (n + i) % 2 else "/")[0],
            READERS, MOST_READS_EACH)
        verdicts = {}
        for run_id, _ in accepted:
            run = board.verdict(run_id, max(10, MOST_SECONDS - (time.time() - started)))
            verdicts[run["status"]] = verdicts.get(run["status"], 0) + 1
        elapsed = time.time() - started
        stop_readers()
        board.stop()
        verify_cpu = board.children_cpu
        verified_passes = sum(p for _, p in accepted)
        print("answers: %s" % ", ".join("%s %s: %d" % (k, s, n) for (k, s), n in sorted(answers.items(), key=str)))
        print("verdicts: %s" % verdicts)
        print("%d submissions in %.1f s; every verdict in %.1f s" % (len(jobs), submitted, elapsed))
        print("verified or rejected runs per second: %.2f with %d workers (%.2f per worker)" %
              (len(accepted) / elapsed, workers, len(accepted) / elapsed / max(1, workers)))
        print("verifier CPU in the board: %.3f s per 10,000 passes" % (verify_cpu / verified_passes * 10000))
        print("%d reads while verifying: p50 %.1f ms, p99 %.1f ms, max %.1f ms" %
              (len(latencies), percentile(latencies, 0.5) * 1000, percentile(latencies, 0.99) * 1000,
               max(latencies) * 1000))
        print("reads that failed: %s" % (failed or "none"))
    finally:
        setup.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], *(int(a) for a in sys.argv[3:5]))
