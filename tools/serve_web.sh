#!/usr/bin/env bash
# Serves the built page on 127.0.0.1 for trying it: tools/serve_web.sh [SITE_DIR] [PORT]
# (default build-web/site and 8080). Like a static host, it sends a file's precompressed .gz
# copy when the browser accepts gzip.
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-build-web/site}
port=${2:-8080}
if [[ ! -f $site/index.html ]]; then
  echo "serve_web: no page in $site (build it with tools/build-web.sh)" >&2
  exit 1
fi
echo "serve_web: http://127.0.0.1:$port/" >&2
exec python3 - "$site" "$port" <<'PY'
import http.server, os, sys

site, port = sys.argv[1], int(sys.argv[2])
types = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".webmanifest": "application/manifest+json", ".png": "image/png"}

class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=site, **kwargs)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        gz = path + ".gz"
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(gz) and os.path.isfile(path):
            f = open(gz, "rb")
            self.send_response(200)
            self.send_header("Content-Type", types.get(os.path.splitext(path)[1], "application/octet-stream"))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return f
        return super().send_head()

    def guess_type(self, path):
        return types.get(os.path.splitext(path)[1]) or super().guess_type(path)

    def log_message(self, *args):
        pass

http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
PY
