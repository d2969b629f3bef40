#!/usr/bin/env bash
# Builds the .deb of `make package` into a temporary folder and checks what apt-get gets:
# the installed tree under /usr, dependencies computed from the programs' own libraries
# (dpkg-shlibdeps), so a library the programs gain is never left out of the package, a
# changelog that names the package's version, and lintian with no error and no warning.
#   CheckPackage.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
debs=("$out"/huecast_*.deb)
[[ -f "${debs[0]}" ]] || { echo "no huecast_*.deb in the package folder"; exit 1; }
deb=${debs[0]}

id=org.example.huecast
contents=$(dpkg-deb -c "$deb")
for f in usr/bin/huecast usr/bin/huecast-cli "usr/share/applications/$id.desktop" \
         "usr/share/metainfo/$id.metainfo.xml" "usr/share/icons/hicolor/scalable/apps/$id.svg" \
         "usr/share/icons/hicolor/256x256/apps/$id.png" usr/share/man/man1/huecast.1.gz \
         usr/share/man/man1/huecast-cli.1.gz usr/share/doc/huecast/copyright \
         usr/share/doc/huecast/changelog.gz; do
  grep -q " \./$f\$" <<<"$contents" || { echo "package lacks $f"; exit 1; }
done

# Each library the programs link comes from a package named in Depends.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for library in libqt6widgets6 libqt6gui6 libqt6core6 libcurl4 libjpeg62-turbo libtiff6 \
               zlib1g libdeflate0 liblcms2-2 libc6 libstdc++6; do
  grep -qxF "$library" <<<"$names" || { echo "Depends lacks $library: $depends"; exit 1; }
done

# The changelog's latest entry is this version: a new version needs its entry in
# data/changelog, which lintian does not check.
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -x "$deb" "$out/root"
zcat "$out/root/usr/share/doc/huecast/changelog.gz" >"$out/changelog"
logged=$(dpkg-parsechangelog -l "$out/changelog" -S Version)
[[ "$logged" == "$version" ]] || { echo "changelog's latest entry is $logged, the package is $version"; exit 1; }

# Lintian's errors and warnings fail the check (its "running as root" notice is no tag).
command -v lintian >/dev/null || { echo "lintian is missing: run scripts/install-deps.sh"; exit 1; }
lintian --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 ||
  { echo "lintian:"; cat "$out/lintian.log"; exit 1; }
echo "package: ok ($(basename "$deb"))"
