#!/usr/bin/env bash
# The browser tests (make web-test): installs the test driver from package-lock.json (npm ci) when it
# is missing or out of date, then runs tests/web/ on Debian's chromium, headless, on loopback only.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v npm >/dev/null || { echo "web-test: npm is missing (Debian: apt-get install npm)" >&2; exit 1; }
[ -x "${QUINTARO_CHROMIUM:-/usr/bin/chromium}" ] || { echo "web-test: chromium is missing (make deps)" >&2; exit 1; }
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --silent
fi
exec node --test --test-concurrency=1 tests/web/
