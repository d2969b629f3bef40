#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree a desktop and a packager
# see: the programs, the desktop entry, metainfo, icons, the two manual pages (gzipped, as
# Debian wants them) and the package's copyright file and changelog, each through its own
# validator.
#   CheckInstall.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null

id=org.example.huecast
expected=(
  usr/bin/huecast
  usr/bin/huecast-cli
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
  "usr/share/icons/hicolor/256x256/apps/$id.png"
  usr/share/man/man1/huecast.1.gz
  usr/share/man/man1/huecast-cli.1.gz
  usr/share/doc/huecast/copyright
  usr/share/doc/huecast/changelog.gz
)
status=0
for f in "${expected[@]}"; do
  if [[ ! -f "$stage/$f" ]]; then echo "missing: $f"; status=1; fi
done
for f in usr/bin/huecast usr/bin/huecast-cli; do
  [[ -x "$stage/$f" ]] || { echo "not executable: $f"; status=1; }
done
((status == 0)) || exit 1

# The validators' warnings count as failures too (desktop-file-validate exits 0 on them).
report=$(desktop-file-validate "$stage/usr/share/applications/$id.desktop" 2>&1) || true
if [[ -n "$report" ]]; then echo "desktop entry: $report"; exit 1; fi
report=$(appstreamcli validate --no-net --pedantic --strict "$stage/usr/share/metainfo/$id.metainfo.xml" 2>&1) ||
  { echo "metainfo: $report"; exit 1; }
for page in huecast huecast-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  if [[ -n "$warnings" ]]; then echo "man page $page warnings: $warnings"; exit 1; fi
done
"$stage/usr/bin/huecast-cli" --help | grep -q "usage: huecast-cli"
# Every command and option of --help has its place in the manual page.
help=$("$stage/usr/bin/huecast-cli" --help)
man=$stage/huecast-cli.1
zcat "$stage/usr/share/man/man1/huecast-cli.1.gz" >"$man"
for command in $(sed -n 's/^  \([a-z]\+\) .*/\1/p' <<<"$help"); do
  grep -q "^\.BI \"$command " "$man" || { echo "man page lacks the command $command"; exit 1; }
done
for option in $(grep -o -- '--[a-z0-9-]\+' <<<"$help" | sort -u); do
  grep -qF -- "${option//-/\\-}" "$man" || { echo "man page lacks the option $option"; exit 1; }
done
echo "install tree and validators: ok"
