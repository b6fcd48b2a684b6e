#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the project's licence line, "SPDX-License-Identifier: GPL-3.0-or-later", at the top of
# every source file that lacks it: C and C++ (// ...), CMake, shell and Python (# ...), after
# a "#!" line where there is one. With --check, changes nothing, lists the files without the
# line and fails when there are any.
# Usage: spdx.sh [--check] [folder]   (default: the checkout this script is in)
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cd "$root"
id='SPDX-License-Identifier: GPL-3.0-or-later'

# Tracked files in a checkout, every file elsewhere; never build folders.
list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||'
  fi
}

# The comment that starts a line in the file, or nothing for files that are not sources.
comment_of() {
  case "$1" in
  build*/*) ;;
  *.c | *.cpp | *.cc | *.h | *.hpp) echo '//' ;;
  CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py) echo '#' ;;
  *)
    # Scripts without an extension (CI, maintainer scripts): known by their first line.
    if head -c 64 "$1" | head -n 1 | grep -Eq '^#!.*\b(sh|bash|python3?)\b'; then
      echo '#'
    fi
    ;;
  esac
}

# The line belongs first, or second after a "#!" line.
has_line() {
  local first second
  first="$(sed -n 1p "$1")"
  second="$(sed -n 2p "$1")"
  [[ "$first" == *"$id"* ]] || { [[ "$first" == '#!'* ]] && [[ "$second" == *"$id"* ]]; }
}

missing=()
while IFS= read -r file; do
  [ -f "$file" ] && [ ! -L "$file" ] || continue
  comment="$(comment_of "$file")"
  [ -n "$comment" ] || continue
  has_line "$file" && continue
  missing+=("$file")
  [ "$check" -eq 1 ] && continue
  line="$comment $id"
  mode="$(stat -c %a "$file")"
  tmp="$(mktemp "$file.XXXXXX")"
  if [[ "$(sed -n 1p "$file")" == '#!'* ]]; then
    { sed -n 1p "$file"; echo "$line"; sed 1d "$file"; } >"$tmp"
  else
    { echo "$line"; cat "$file"; } >"$tmp"
  fi
  chmod "$mode" "$tmp"
  mv "$tmp" "$file"
done < <(list_files)

if [ "$check" -eq 1 ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    printf '%s\n' "${missing[@]}"
    echo "spdx: ${#missing[@]} source files lack \"$id\"; run scripts/spdx.sh" >&2
    exit 1
  fi
  exit 0
fi
echo "spdx: added the line to ${#missing[@]} files"
