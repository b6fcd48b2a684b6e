#!/usr/bin/env bash
# Checks a built Debian package: its fields and computed dependencies, that every file sits in
# its standard place, that the desktop entry and the AppStream data validate, that apt could
# install it, and that the unpacked program answers --version and --help without a display.
# Usage: check-package.sh path/to/telyolu-test_<version>_<arch>.deb
set -euo pipefail
deb="$(realpath "$1")"
fail() { echo "check-package: $*" >&2; exit 1; }

info="$(dpkg-deb --info "$deb")"
grep -q '^ Package: telyolu-test$' <<<"$info" || fail "package name"
depends="$(sed -n 's/^ Depends: //p' <<<"$info")"
# Computed from the shared libraries, plus the window system plug-in named by hand.
for dep in libqt6widgets6 libqt6network6 libhidapi-hidraw0 libudev1 libc6 qt6-qpa-plugins; do
  grep -q "\b$dep\b" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
for path in \
  ./usr/bin/telyolu-test \
  ./usr/lib/telyolu-test/libtelyolu_hid.so \
  ./usr/share/telyolu-test/README \
  ./usr/share/applications/telyolu-test.desktop \
  ./usr/share/icons/hicolor/scalable/apps/telyolu-test.svg \
  ./usr/share/icons/hicolor/48x48/apps/telyolu-test.png \
  ./usr/share/icons/hicolor/64x64/apps/telyolu-test.png \
  ./usr/share/icons/hicolor/128x128/apps/telyolu-test.png \
  ./usr/share/icons/hicolor/256x256/apps/telyolu-test.png \
  ./usr/share/man/man1/telyolu-test.1.gz \
  ./usr/lib/udev/rules.d/70-telyolu-hidraw.rules; do
  grep -qx "$path" <<<"$contents" || fail "missing $path"
done
grep -q '^\./usr/share/metainfo/.*\.metainfo\.xml$' <<<"$contents" || fail "missing metainfo"

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/telyolu-test.desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
zcat "$root/usr/share/man/man1/telyolu-test.1.gz" | grep -q '^\.SH FILES' || fail "man page"
readelf -d "$root/usr/bin/telyolu-test" | grep -q 'RUNPATH.*\[\$ORIGIN/\.\./lib/telyolu-test\]' ||
  fail "RUNPATH is not relative to the executable"
if readelf -d "$root/usr/bin/telyolu-test" "$root/usr/lib/telyolu-test/libtelyolu_hid.so" |
  grep -E 'R(UN)?PATH' | grep -v ORIGIN; then
  fail "a search path outside the package"
fi

# The unpacked tree is an install moved elsewhere: no display, settings in the XDG folder.
version="$(sed -n 's/^ Version: //p' <<<"$info")"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u TELYOLU_CONFIG_DIR QT_QPA_PLATFORM=xcb \
  XDG_CONFIG_HOME="$root/config" "$root/usr/bin/telyolu-test" --version)"
[ "$out" = "telyolu-test $version" ] || fail "--version printed: $out"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u TELYOLU_CONFIG_DIR QT_QPA_PLATFORM=xcb \
  XDG_CONFIG_HOME="$root/config" "$root/usr/bin/telyolu-test" --help)"
grep -q "^Ayar klasörü: $root/config/telyolu-test\$" <<<"$out" || fail "--help: $out"

# Every dependency can be met from the archive (nothing is installed).
if [ "$(id -u)" -eq 0 ]; then
  apt-get install --simulate -qq "$deb" >/dev/null || fail "apt cannot install $deb"
fi
echo "check-package: $deb is fine"
