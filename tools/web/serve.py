#!/usr/bin/env python3
"""Serves the web page's site directory on the loopback interface, as a web host would: gzip for
clients that take it, ETag revalidation (a warm browser cache gets 304 answers), and the types a
browser insists on: wasm for streaming compilation, JavaScript for the service worker, the manifest's
own type for installing the page as an app.

  tools/web/serve.py --root build-web/site [--port 8080]     (--port 0: any free port, printed)
"""
import argparse
import gzip
import hashlib
import http.server
import mimetypes
import os
import sys
import threading

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html; charset=utf-8",
         ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
         ".png": "image/png", ".svg": "image/svg+xml"}
_cache = {}
_lock = threading.Lock()


def load(path):
    """The file's bytes, gzip form and tag, kept while the file is unchanged."""
    st = os.stat(path)
    key = (path, st.st_mtime_ns, st.st_size)
    with _lock:
        if key not in _cache:
            with open(path, "rb") as f:
                raw = f.read()
            _cache[key] = (raw, gzip.compress(raw, 6), '"%s"' % hashlib.sha256(raw).hexdigest()[:20])
        return _cache[key]


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)

    def answer(self, body):
        name = self.path.split("?", 1)[0].split("#", 1)[0]
        if name.endswith("/"):
            name += "index.html"
        rel = os.path.normpath(name.lstrip("/"))
        path = os.path.join(self.root, rel)
        if rel.startswith("..") or os.path.isabs(rel) or not os.path.isfile(path):
            self.send_error(404)
            return
        raw, packed, tag = load(path)
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return
        zipped = "gzip" in (self.headers.get("Accept-Encoding") or "")
        data = packed if zipped else raw
        self.send_response(200)
        ext = os.path.splitext(path)[1]
        self.send_header("Content-Type", TYPES.get(ext) or mimetypes.guess_type(path)[0] or "application/octet-stream")
        if zipped:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("X-Uncompressed-Length", str(len(raw)))
        self.send_header("ETag", tag)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if body:
            self.wfile.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True)
    ap.add_argument("--port", type=int, default=8080)
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit("serve.py: %s has no index.html (run make web)" % args.root)
    Handler.root = os.path.abspath(args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
