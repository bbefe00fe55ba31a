#!/usr/bin/env bash
# Makes the Windows packages from a Windows build, then checks both under wine64:
#   <build>/packages/Quintaro-<version>-windows-x64.zip   runs where it is unpacked
#   <build>/packages/Quintaro-<version>-windows-x64.msi   installs to Program Files with a Start menu
#                                                          entry; uninstalling keeps the player's data
#   tools/windows/package.sh [BUILD_DIR]     (NO_CHECK=1 leaves the checks out)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build-win}" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: $build is not a configured build" >&2; exit 1; }
name=Quintaro-$version-windows-x64
out=$build/packages
stage=$out/stage
rm -rf "$out"; mkdir -p "$stage"

# Two builds of the same source make the same ZIP: every file dated at the release (the changelog's
# first entry, as the Debian package is), the entries in one order, no extra attributes, times in UTC.
release=$(sed -n 's/^ -- .*  \([A-Z][a-z][a-z], .*\)$/\1/p' "$repo/packaging/changelog.in" | head -n1)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(date -u -d "$release" +%s)}
epoch=$SOURCE_DATE_EPOCH
# strip dates each program's header at SOURCE_DATE_EPOCH instead of the time it runs.
cmake --install "$build" --prefix "$stage/Quintaro" --strip >/dev/null
# No path of this machine's source, build or library tree in any file of the packages.
deps=${QUINTARO_DEPS_CACHE:-$HOME/.cache/quintaro-deps}
if grep -rlF -e "$repo" -e "$build" -e "$deps" "$stage"; then
  echo "package.sh: the files above name a tree of the build machine ($repo, $deps)" >&2
  exit 1
fi
find "$stage" -exec touch -h -d "@$epoch" {} +
(cd "$stage" && find Quintaro | LC_ALL=C sort | TZ=UTC0 zip -qX9 -@ "$out/$name.zip")

# The MSI: one component per file (wixl-heat), the folder under Program Files, a Start menu
# shortcut. The upgrade code stays the same for every version and the product code is the
# version's own; wixl gives each build a new package code and its own time, so two MSIs of the same
# source differ in those bytes alone.
product=$(python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
  6B7E2C1A-93D4-4F0B-A8E5-2D1C7F9B3E40 "$version")
# wixl-heat names each folder by a random id; each gets one made from its path and its place in the
# (sorted) list instead.
stable_directory_ids='
import hashlib, re, sys
path, seen = [], 0
for line in sys.stdin:
    m = re.match(r"(\s*)<Directory Id=\"dir[0-9A-F]+\" Name=\"([^\"]*)\">", line)
    if m:
        path.append(m.group(2))
        seen += 1
        digest = hashlib.md5(("%d:" % seen + "/".join(path)).encode()).hexdigest().upper()
        line = "%s<Directory Id=\"dir%s\" Name=\"%s\">\n" % (m.group(1), digest, m.group(2))
    elif line.strip() == "</Directory>":
        path.pop()
    sys.stdout.write(line)
'
(cd "$out" && find stage/Quintaro -type f | LC_ALL=C sort |
   wixl-heat --prefix stage/Quintaro/ --directory-ref INSTALLDIR --component-group Files --var var.SourceDir --win64 |
   python3 -c "$stable_directory_ids" >files.wxs)
# Uninstalling first takes down every scheduled reminder task (quintaro-cli.exe reminders
# --withdraw-all), so nothing starts the removed program later.
cli=$(sed -n 's|.*<File Id="\([^"]*\)".*/quintaro-cli\.exe"/>.*|\1|p' "$out/files.wxs")
[ -n "$cli" ] || { echo "package.sh: quintaro-cli.exe is not in the MSI's files" >&2; exit 1; }
cat >"$out/quintaro.wxs" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="$product" Name="Quintaro" Language="1033" Version="$version" Manufacturer="Quintaro"
           UpgradeCode="6B7E2C1A-93D4-4F0B-A8E5-2D1C7F9B3E40">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"
             Description="Quintaro $version"/>
    <MajorUpgrade DowngradeErrorMessage="A newer Quintaro is already installed."/>
    <Media Id="1" Cabinet="quintaro.cab" EmbedCab="yes"/>
    <Icon Id="quintaro.ico" SourceFile="quintaro.ico"/>
    <Property Id="ARPPRODUCTICON" Value="quintaro.ico"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="Quintaro"/>
      </Directory>
      <Directory Id="ProgramMenuFolder"/>
    </Directory>
    <DirectoryRef Id="ProgramMenuFolder">
      <Component Id="StartMenuEntry" Guid="3F0A6D52-1C7B-4E98-9B21-6A5D0C4E8F17" Win64="yes">
        <Shortcut Id="QuintaroShortcut" Name="Quintaro" Description="Classic three-reel slot machine"
                  Target="[INSTALLDIR]quintaro.exe" WorkingDirectory="INSTALLDIR"/>
        <RegistryValue Root="HKCU" Key="Software\\Quintaro" Name="StartMenuEntry" Type="integer" Value="1"
                       KeyPath="yes"/>
      </Component>
    </DirectoryRef>
    <CustomAction Id="WithdrawReminders" FileKey="$cli" ExeCommand="reminders --withdraw-all" Execute="deferred"
                  Impersonate="yes" Return="ignore"/>
    <InstallExecuteSequence>
      <Custom Action="WithdrawReminders" Before="RemoveFiles">REMOVE="ALL"</Custom>
    </InstallExecuteSequence>
    <Feature Id="Game" Title="Quintaro" Level="1">
      <ComponentGroupRef Id="Files"/>
      <ComponentRef Id="StartMenuEntry"/>
    </Feature>
  </Product>
</Wix>
EOF
# wixl takes source files by paths relative to where it runs.
cp "$build/quintaro.ico" "$out/"
(cd "$out" && wixl -a x64 -D SourceDir=stage/Quintaro -D Win64=yes -o "$name.msi" quintaro.wxs files.wxs)
echo "Wrote $out/$name.zip and $out/$name.msi"
[ "${NO_CHECK:-0}" = 1 ] && exit 0

# --- the checks, under wine -----------------------------------------------------------------------
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# A prefix of its own, made anew: nothing an earlier install left can pass for this one's work.
# wine makes no menu entries, icons or file types on this machine (winemenubuilder off).
export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
"$wine" wineboot -i >/dev/null 2>&1
check=$out/check
mkdir -p "$check"
printf 'tap close\ntap spin\nwait 6\nquit\n' >"$check/script.txt"
printf 'tap close\npause\nquit\n' >"$check/script-pause.txt"
session() {  # session <exe> <trace>: a headless session started from the check folder
  (cd "$check" && "$wine" "$1" --headless --seed 5 --now 2026-12-23T10:00:00Z --data-dir "data-$2" \
     --script script.txt --trace "$2.jsonl" >/dev/null 2>&1)
}
fail() { echo "package check FAILED: $*" >&2; exit 1; }

session "$build/quintaro-cli.exe" built || fail "the built game's session"
unzip -q "$out/$name.zip" -d "$check/unzipped"
session "$check/unzipped/Quintaro/quintaro-cli.exe" zip || fail "the unzipped game does not run"
cmp -s "$check/built.jsonl" "$check/zip.jsonl" || fail "the unzipped game's trace differs"

drive_c=$WINEPREFIX/drive_c
installed="$drive_c/Program Files/Quintaro"
"$wine" msiexec /i "$(winepath -w "$out/$name.msi" 2>/dev/null || echo "Z:$out/$name.msi")" /qn \
  || fail "msiexec /i"
[ -f "$installed/quintaro.exe" ] || fail "nothing installed in Program Files"
find "$drive_c" -path '*Start Menu*' -name 'Quintaro.lnk' | grep -q . || fail "no Start menu entry"
session "$installed/quintaro-cli.exe" installed || fail "the installed game does not run"
cmp -s "$check/built.jsonl" "$check/installed.jsonl" || fail "the installed game's trace differs"
# A reminder scheduled by the installed game: its task goes with the uninstall. (Windows runs the
# Task Scheduler always; wine starts it when the game asks.)
tasks="$drive_c/windows/system32/tasks/Quintaro"
# The installer's service keeps wine's service manager locked while it lingers: wait it out.
"$(dirname "$wine")/wineserver" -w
(cd "$check" && "$wine" "$installed/quintaro-cli.exe" --headless --reminders --data-dir data-reminders \
   --script script-pause.txt >/dev/null 2>&1) || fail "the installed game's pause"
[ -n "$(find "$tasks" -type f -name 'reminder-*' 2>/dev/null)" ] || fail "the pause registered no reminder task"
# A player's data folder, which uninstalling must leave alone.
appdata=$(find "$drive_c/users" -maxdepth 3 -type d -path '*/AppData/Roaming' | head -n1)
mkdir -p "$appdata/Quintaro" && echo kept >"$appdata/Quintaro/marker"
"$wine" msiexec /x "$(winepath -w "$out/$name.msi" 2>/dev/null || echo "Z:$out/$name.msi")" /qn \
  || fail "msiexec /x"
[ ! -e "$installed" ] || fail "uninstalling left $installed"
! find "$drive_c" -path '*Start Menu*' -name 'Quintaro.lnk' | grep -q . || fail "uninstalling left the Start menu entry"
[ -f "$appdata/Quintaro/marker" ] || fail "uninstalling removed the player's data folder"
[ -z "$(find "$tasks" -type f 2>/dev/null)" ] || fail "uninstalling left the reminder tasks: $(find "$tasks" -type f)"
rm -rf "$appdata/Quintaro"
echo "Packages checked under wine: the ZIP runs unpacked; the MSI installs, runs from another folder and uninstalls cleanly, its reminder tasks with it."
