"""Writes the page's files and their SHA-256 into its service worker: tools/stamp_web_worker.py SITE_DIR.

The version is a hash of every file of the site but the worker and the .gz copies, so any change
of a file makes a new worker, which the browsers then fetch and install whole.
"""
import hashlib
import json
import os
import sys


def main():
    site = sys.argv[1]
    worker = os.path.join(site, "sw.js")
    files = {}
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, site).replace(os.sep, "/")
            if rel == "sw.js" or rel.endswith(".gz"):
                continue
            with open(path, "rb") as f:
                files[rel] = hashlib.sha256(f.read()).hexdigest()
    files = dict(sorted(files.items()))
    version = hashlib.sha256(json.dumps(files).encode()).hexdigest()[:16]
    build = "const BUILD = " + json.dumps({"version": version, "files": files}) + ";\n"
    with open(worker) as f:
        lines = f.readlines()
    stamped = [build if line.startswith("const BUILD = ") else line for line in lines]
    if stamped == lines and build not in lines:
        sys.exit("stamp_web_worker: no BUILD line in " + worker)
    with open(worker + ".new", "w") as f:
        f.writelines(stamped)
    os.replace(worker + ".new", worker)
    print("stamp_web_worker: version %s, %d files" % (version, len(files)))


if __name__ == "__main__":
    main()
