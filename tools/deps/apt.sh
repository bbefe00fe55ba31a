# shellcheck shell=bash
# Sourced by tools/deps/build.sh and tools/deps/pins.sh: a private APT configuration that sees only the
# deb-src lists of Debian bookworm (with its updates and security suites), kept in the deps cache, so
# the system's own APT sources and lists stay as they are.
#
#   deps_apt_setup        writes the configuration once and exports APT_CONFIG
#   deps_apt_update       refreshes its lists (waiting for another run's lock)
#   deps_newest SOURCE    the newest version of SOURCE the mirror serves
#   deps_served SOURCE V  whether the mirror serves version V of SOURCE

deps_base=${QUINTARO_DEPS_CACHE:-$HOME/.cache/quintaro-deps}
deps_pins=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/pins.txt
deps_apt=$deps_base/apt-sources

deps_apt_setup() {
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  [ -f "$keyring" ] || { echo "deps: $keyring is missing (apt-get install debian-archive-keyring)" >&2; return 1; }
  mkdir -p "$deps_apt"/{lists/partial,cache/archives/partial,etc/sources.list.d,etc/preferences.d}
  cat >"$deps_apt/etc/sources.list" <<LIST
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
LIST
  cat >"$deps_apt/apt.conf" <<CONF
Dir::State "$deps_apt";
Dir::State::Lists "$deps_apt/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$deps_apt/cache";
Dir::Cache::archives "$deps_apt/cache/archives";
Dir::Etc::SourceList "$deps_apt/etc/sources.list";
Dir::Etc::SourceParts "$deps_apt/etc/sources.list.d";
Dir::Etc::Preferences "$deps_apt/etc/preferences";
Dir::Etc::PreferencesParts "$deps_apt/etc/preferences.d";
APT::Sandbox::User "root";
DPkg::Lock::Timeout "600";
CONF
  export APT_CONFIG=$deps_apt/apt.conf
}

# One refresh at a time: a second run waits for the first and then finds the lists fresh.
deps_apt_update() {
  (
    flock 8
    apt-get update -qq -o DPkg::Lock::Timeout=600
  ) 8>"$deps_apt/.update-lock"
}

deps_versions() { apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vru; }
deps_newest() { deps_versions "$1" | head -n1; }
deps_served() { deps_versions "$1" | grep -qxF "$2"; }

# The pins: "source version" pairs from pins.txt (`source=version` lines, # comments).
deps_pin_lines() { sed -n 's/^\([a-z0-9][a-z0-9.+-]*\)=\([^[:space:]]*\).*$/\1 \2/p' "$deps_pins"; }
deps_pin() { deps_pin_lines | awk -v p="$1" '$1 == p { print $2 }'; }
