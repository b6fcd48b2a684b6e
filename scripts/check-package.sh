#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a built Debian package: its fields and computed dependencies, that every file sits in
# its standard place, that the desktop entry, the AppStream data and the manual pages validate,
# that the binaries carry Debian's hardening, that lintian finds no error and no warning, that
# apt could install it, and that the unpacked program answers --version and --help without a
# display.
# Usage: check-package.sh path/to/telyolu-test_<version>_<arch>.deb
set -euo pipefail
deb="$(realpath "$1")"
fail() { echo "check-package: $*" >&2; exit 1; }

info="$(dpkg-deb --info "$deb")"
grep -q '^ Package: telyolu-test$' <<<"$info" || fail "package name"
depends="$(sed -n 's/^ Depends: //p' <<<"$info")"
# Computed from the shared libraries, plus what is loaded at run time, named by hand.
for dep in libqt6widgets6 libqt6network6 libhidapi-hidraw0 libudev1 libc6 qt6-qpa-plugins \
  qt6-translations-l10n; do
  grep -q "\b$dep\b" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
grep -q '^ Homepage: https://' <<<"$info" || fail "no Homepage"
grep -q '^ Maintainer: .* <.*@.*>$' <<<"$info" || fail "Maintainer is not 'name <address>'"
version="$(sed -n 's/^ Version: //p' <<<"$info")"

# The private library is not in the dynamic linker's cache: no ldconfig in the scripts.
control="$(mktemp -d)"
dpkg-deb -e "$deb" "$control"
if grep -l ldconfig "$control"/* 2>/dev/null; then
  fail "a maintainer script or trigger calls ldconfig"
fi
rm -rf "$control"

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
  ./usr/share/man/tr/man1/telyolu-test.1.gz \
  ./usr/share/doc/telyolu-test/copyright \
  ./usr/share/doc/telyolu-test/changelog.gz \
  ./usr/share/lintian/overrides/telyolu-test \
  ./usr/lib/udev/rules.d/70-telyolu-hidraw.rules; do
  grep -qx "$path" <<<"$contents" || fail "missing $path"
done
grep -q '^\./usr/share/metainfo/.*\.metainfo\.xml$' <<<"$contents" || fail "missing metainfo"

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/telyolu-test.desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root"/usr/share/metainfo/*.xml ||
  fail "metainfo: project_license"

# Both manual pages: the package's version, every section, no complaint from man.
for page in man1 tr/man1; do
  gz="$root/usr/share/man/$page/telyolu-test.1.gz"
  zcat "$gz" | grep -q "^\.TH TELYOLU-TEST 1 \"[0-9-]*\" \"telyolu-test $version\"" ||
    fail "$page: version is not $version"
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$page: $warnings"
done
for section in OPTIONS KEYS EXTENSIONS FILES; do
  zcat "$root/usr/share/man/man1/telyolu-test.1.gz" | grep -q "^\.SH $section" || fail "man: $section"
done
for section in SEÇENEKLER TUŞLAR EKLER DOSYALAR; do
  zcat "$root/usr/share/man/tr/man1/telyolu-test.1.gz" | grep -q "^\.SH $section" ||
    fail "man tr: $section"
done

# The copyright file in the machine-readable format; the changelog's newest entry is this
# version.
doc="$root/usr/share/doc/telyolu-test"
head -n 1 "$doc/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
grep -q '^License: GPL-3+$' "$doc/copyright" || fail "copyright names no GPL-3+"
zcat "$doc/changelog.gz" | head -n 1 | grep -q "^telyolu-test ($version) " ||
  fail "changelog has no entry for $version"

# Debian's hardening (package.sh builds with dpkg-buildflags): full RELRO (read-only after
# relocation, bound at start), a position-independent executable, the stack protector and
# _FORTIFY_SOURCE's checked functions.
for elf in "$root/usr/bin/telyolu-test" "$root/usr/lib/telyolu-test/libtelyolu_hid.so"; do
  name="${elf#"$root"/}"
  readelf -lW "$elf" | grep -q GNU_RELRO || fail "$name: no RELRO"
  readelf -dW "$elf" | grep -Eq 'FLAGS.*\b(BIND_NOW|NOW)\b' || fail "$name: not BIND_NOW"
  symbols="$(readelf --dyn-syms -W "$elf")"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name: no stack protector"
  grep -Eq ' __[a-z_]+_chk(@|$)' <<<"$symbols" || fail "$name: no fortified functions"
done
readelf -hW "$root/usr/bin/telyolu-test" | grep -q 'Type:.*DYN' || fail "not PIE"
if command -v hardening-check >/dev/null 2>&1; then
  hardening-check "$root/usr/bin/telyolu-test" "$root/usr/lib/telyolu-test/libtelyolu_hid.so"
fi

# lintian, as a distribution would run it: no error and no warning; the notes it gives
# (I:) are shown.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian"

# Every source file names the licence: the CTest sources_spdx runs scripts/spdx.sh --check.
readelf -d "$root/usr/bin/telyolu-test" | grep -q 'RUNPATH.*\[\$ORIGIN/\.\./lib/telyolu-test\]' ||
  fail "RUNPATH is not relative to the executable"
if readelf -d "$root/usr/bin/telyolu-test" "$root/usr/lib/telyolu-test/libtelyolu_hid.so" |
  grep -E 'R(UN)?PATH' | grep -v ORIGIN; then
  fail "a search path outside the package"
fi

# The unpacked tree is an install moved elsewhere: no display, settings in the XDG folder.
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
