#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a display of its own with a real window manager: a fresh Xvfb (the
# server picks a free display number) and openbox. Exits 77, which CTest counts as skipped,
# when either is not installed. Both wait for their readiness through FIFOs, with a bound.
set -u
if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
  echo "Xvfb or openbox is not installed: skipped"
  exit 77
fi
tmp="$(mktemp -d)"
xvfb="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

mkfifo "$tmp/display" "$tmp/wm"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
if ! read -r -t 20 number <"$tmp/display"; then
  echo "Xvfb did not start:"; cat "$tmp/xvfb.log"; exit 1
fi
export DISPLAY=":$number"

XDG_CONFIG_HOME="$tmp" openbox --sm-disable --startup "sh -c 'echo up >$tmp/wm'" \
  >"$tmp/openbox.log" 2>&1 &
wm=$!
if ! read -r -t 20 _ <"$tmp/wm"; then
  echo "openbox did not start:"; cat "$tmp/openbox.log"; exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
