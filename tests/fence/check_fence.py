#!/usr/bin/env python3
"""Proves the include fence: a file compiled with a fenced target's own compile line fails on every
vendor header, and on a platform header that includes one, with the fence's message; with the
platform's line the same includes compile (so the probe itself is sound).

  check_fence.py --compile-commands build/compile_commands.json --target quintaro_ui
  check_fence.py --compile-commands build/compile_commands.json --allowed quintaro_platform
"""
import argparse
import json
import os
import shlex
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--compile-commands", required=True)
    group = ap.add_mutually_exclusive_group(required=True)
    group.add_argument("--target", help="a fenced target: every probe must stop at the fence")
    group.add_argument("--allowed", help="the platform: every probe must compile")
    opts = ap.parse_args()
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
