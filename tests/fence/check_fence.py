#!/usr/bin/env python3
"""Proves the include fence, in two parts.

The vendor fence: a file compiled with a fenced target's own compile line fails on every vendor
header, and on a platform header that includes one, with the fence's message; with the platform's
line the same includes compile (so the probe itself is sound).

  check_fence.py --compile-commands build/compile_commands.json --target quintaro_ui
  check_fence.py --compile-commands build/compile_commands.json --allowed quintaro_platform

The rooms: every folder under src/ is in the list of allowed includes (docs/architecture.md,
"Allowed includes"), and each of its files includes headers of src/ only from its own folder and
the folders the list lets it use. --folder checks one folder; --plant first copies the tree to a
scratch folder and adds one include to one file there, to show that the check reports it.

  check_fence.py --rooms docs/architecture.md --src src [--folder platform/store]
  check_fence.py --rooms docs/architecture.md --src src --plant engine/Random.cpp game/Game.h
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

PROBES = [
    "<SDL.h>", "<SDL2/SDL.h>", "<SDL_image.h>", "<SDL_ttf.h>", "<SDL_mixer.h>",
    "<sqlite3.h>", "<curl/curl.h>", "<openssl/evp.h>", "<openssl/ssl.h>",
    "<unicode/unum.h>", "<unicode/ucol.h>",
    '"platform/scene/SdlInternal.h"', '"platform/loop/SceneRenderer.h"', '"platform/store/WalCheckpointer.h"',
]
# The fence's two messages: a vendor header, or a header of a layer above the target.
FENCE_MESSAGES = ("only src/platform/ may include it", "may not include it")


def command_of(entries, target):
    marker = f"CMakeFiles/{target}.dir/"
    for e in entries:
        if marker in e.get("output", "") or marker in e.get("command", ""):
            args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
            return e["directory"], args, e["file"]
    sys.exit(f"no compile command for {target}: build the project first")


def probe_line(directory, args, source, probe_file, syntax):
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a in ("-MD", "-MMD") or a.startswith("-MF") or a.startswith("-MT"):
            if a in ("-MF", "-MT"):
                skip = True
            continue
        if a == "-c":
            continue
        if not a.startswith("-") and os.path.realpath(os.path.join(directory, a)) == os.path.realpath(source):
            continue
        out.append(a)
    return out + (["-fsyntax-only"] if syntax else ["-E", "-o", os.devnull]) + [probe_file]


# Preprocessing is enough: the fence is an #error, and the platform's probe only has to find the
# real headers.
def run(directory, args, source, text, tmp, name, syntax=False):
    probe = os.path.join(tmp, name)
    with open(probe, "w") as f:
        f.write(text)
    return subprocess.run(probe_line(directory, args, source, probe, syntax), cwd=directory, capture_output=True, text=True)


ROOMS_HEADING = "## Allowed includes"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".cpp", ".c")


def read_rooms(path):
    """The list under ROOMS_HEADING: its first fenced block, one `folder -> folders...` per line."""
    with open(path) as f:
        lines = f.read().splitlines()
    if ROOMS_HEADING not in lines:
        sys.exit(f"{path}: no '{ROOMS_HEADING}' section")
    rest = lines[lines.index(ROOMS_HEADING) + 1:]
    start = next(i for i, line in enumerate(rest) if line.startswith("```")) + 1
    uses = {}
    for line in rest[start:]:
        if line.startswith("```"):
            break
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        folder, arrow, used = line.partition("->")
        if not arrow:
            sys.exit(f"{path}: not a `folder -> folders` line: {line}")
        uses[folder.strip()] = used.split()
    return uses


def reachable(room, uses):
    """The folders a room may include: its own and, along the list, every folder it may use."""
    seen, todo = {room}, [room]
    while todo:
        for used in uses.get(todo.pop(), []):
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def covers(allowed, folder):
    """A name in the list covers the folders inside it (platform is every platform/ sub-folder)."""
    return any(folder == a or folder.startswith(a + "/") for a in allowed)


def check_rooms(uses, src, only=None):
    failures, checked = [], 0
    for root, dirs, files in os.walk(src):
        dirs.sort()
        folder = os.path.relpath(root, src).replace(os.sep, "/")
        sources = sorted(f for f in files if f.endswith(SOURCE_SUFFIXES))
        if folder == "." or not sources:
            continue
        if only and folder != only:
            continue
        if folder not in uses:
            # Every folder that holds code is a room of its own, sub-folders too.
            failures.append(f"src/{folder}/ is not in the list of allowed includes")
            continue
        room = folder
        allowed = reachable(room, uses)
        for name in sources:
            with open(os.path.join(root, name), errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or not os.path.isfile(os.path.join(src, m.group(1))):
                        continue  # not a header of src/ (a generated one, a standard one)
                    checked += 1
                    header_folder = os.path.dirname(m.group(1))
                    if not covers(allowed, header_folder):
                        failures.append(f"src/{folder}/{name}:{number}: includes {m.group(1)}, "
                                        f"but {room}/ may not use {header_folder}/")
    return failures, checked


def rooms_main(opts):
    uses = read_rooms(opts.rooms)
    if opts.only and opts.only not in uses:
        sys.exit(f"{opts.only} is not in the list of allowed includes")
    if opts.plant:
        file, header = opts.plant
        with tempfile.TemporaryDirectory(prefix="quintaro-rooms-") as tmp:
            copy = os.path.join(tmp, "src")
            shutil.copytree(opts.src, copy)
            with open(os.path.join(copy, file), "a") as f:
                f.write(f'#include "{header}"\n')
            failures, checked = check_rooms(uses, copy, opts.only)
    else:
        failures, checked = check_rooms(uses, opts.src, opts.only)
    for line in failures:
        print(line)
    where = f"{opts.only}/" if opts.only else "every folder"
    print(f"{len(failures)} room check failures" if failures
          else f"{where}: all {checked} includes of src/ headers are allowed")
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--compile-commands")
    group = ap.add_mutually_exclusive_group(required=True)
    group.add_argument("--target", help="a fenced target: every probe must stop at the fence")
    group.add_argument("--allowed", help="the platform: every probe must compile")
    group.add_argument("--rooms", help="the document holding the list of allowed includes")
    ap.add_argument("--src", help="with --rooms: the source tree")
    ap.add_argument("--folder", dest="only", help="with --rooms: check this folder only")
    ap.add_argument("--plant", nargs=2, metavar=("FILE", "HEADER"),
                    help="with --rooms: check a copy of the tree in which FILE includes HEADER")
    opts = ap.parse_args()
    if opts.rooms:
        if not opts.src:
            ap.error("--rooms needs --src")
        return rooms_main(opts)
    if not opts.compile_commands:
        ap.error("--target and --allowed need --compile-commands")
    with open(opts.compile_commands) as f:
        entries = json.load(f)
    failures = []
    with tempfile.TemporaryDirectory(prefix="quintaro-fence-") as tmp:
        if opts.allowed:
            directory, args, source = command_of(entries, opts.allowed)
            text = "".join(f"#include {h}\n" for h in PROBES) + "int quintaro_probe;\n"
            done = run(directory, args, source, text, tmp, "all.cpp")
            if done.returncode != 0:
                failures.append(f"{opts.allowed}: the probe includes do not compile:\n{done.stderr[-1500:]}")
            what = f"{opts.allowed}: all {len(PROBES)} probe includes compile"
        else:
            # One preprocessing run meets every probe: the preprocessor goes on after an #error.
            directory, args, source = command_of(entries, opts.target)
            text = "".join(f"#include {h}\n" for h in PROBES)
            done = run(directory, args, source, text, tmp, "all.cpp")
            if done.returncode == 0:
                failures.append(f"{opts.target}: the vendor includes compiled")
            for header in PROBES:
                name = header.strip('<>"')
                stopped = f'#error "{name}: ' in done.stderr
                through = f"/{name}:" in done.stderr and any(m in done.stderr for m in FENCE_MESSAGES)
                if not (stopped or through):
                    failures.append(f"{opts.target}: #include {header} was not stopped at the fence")
            if failures:
                failures.append(done.stderr[-2000:])
            what = f"{opts.target}: all {len(PROBES)} vendor includes stop at the fence"
    for line in failures:
        print(line)
    print(what if not failures else f"{len(failures)} fence failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
