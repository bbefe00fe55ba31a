#!/usr/bin/env python3
"""Finishes the web page's site after the program is linked: the manifest and the icons it names (the
game's own icon pictures), then the version of the whole site stamped into the loading page and the
service worker, with the digest of every file the worker keeps.

  tools/web/finish_site.py --site build-web/site --web web --icons build-web/assets/Icons

The version is a digest of the files' contents, so the same files always make the same site, and
any change to any of them makes a new version (and a new worker, which the browser installs).
"""
import argparse
import hashlib
import json
import os
import sys

PROGRAM = ["quintaro.js", "quintaro.wasm", "quintaro.data"]
PAGE = "index.html"
WORKER = "sw.js"
MANIFEST = "manifest.webmanifest"
VERSION_MARK = "@QUINTARO_SITE_VERSION@"
FILES_MARK = "@QUINTARO_SITE_FILES@"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def digest(data):
    return hashlib.sha256(data).hexdigest()


def fill(template, name, marks):
    text = template.decode("utf-8")
    for mark, value in marks.items():
        if mark not in text:
            sys.exit("finish_site.py: %s has no %s" % (name, mark))
        text = text.replace(mark, value)
    return text.encode("utf-8")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", required=True, help="the site directory, with the linked program in it")
    ap.add_argument("--web", required=True, help="the page's sources (index.html, sw.js, the manifest)")
    ap.add_argument("--icons", required=True, help="the directory of the game's icon pictures")
    args = ap.parse_args()

    manifest = read(os.path.join(args.web, MANIFEST))
    icons = [icon["src"] for icon in json.loads(manifest)["icons"]]
    files = {MANIFEST: manifest}
    for src in icons:
        if os.path.dirname(src) != "icons":
            sys.exit("finish_site.py: the manifest's icon %s is not in icons/" % src)
        files[src] = read(os.path.join(args.icons, os.path.basename(src)))
    for name in PROGRAM:
        path = os.path.join(args.site, name)
        if not os.path.isfile(path):
            sys.exit("finish_site.py: %s is missing (link the program first)" % path)
        files[name] = read(path)

    page = read(os.path.join(args.web, PAGE))
    worker = read(os.path.join(args.web, WORKER))
    sums = {name: digest(data) for name, data in files.items()}
    whole = "".join("%s %s\n" % (name, sums[name]) for name in sorted(sums))
    version = digest(whole.encode() + page + worker)[:16]

    files[PAGE] = fill(page, PAGE, {VERSION_MARK: version})
    sums[PAGE] = digest(files[PAGE])
    listing = json.dumps(dict(sorted(sums.items())), separators=(",", ":"))
    files[WORKER] = fill(worker, WORKER, {VERSION_MARK: version, FILES_MARK: listing})

    for name, data in files.items():
        if name not in PROGRAM:
            write(os.path.join(args.site, name), data)
    print(version)


if __name__ == "__main__":
    main()
