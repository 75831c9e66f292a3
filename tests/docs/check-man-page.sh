#!/usr/bin/env bash
# check-man-page.sh PROGRAM PAGE
# The manual page renders without a warning, and names every option that PROGRAM --help prints, so
# that an option added to the program cannot be left out of its page.
set -euo pipefail
program=$1
page=$2
rendered=$(mktemp)
warnings=$(mktemp)
trap 'rm -f "$rendered" "$warnings"' EXIT

MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$rendered" 2>"$warnings"
if [ -s "$warnings" ]; then
  echo "$page: man reports:" >&2
  cat "$warnings" >&2
  exit 1
fi

missing=0
for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  if ! grep -q -- "$option\\b" "$rendered"; then
    echo "$page: $(basename "$program") --help prints $option, which the page does not describe" >&2
    missing=1
  fi
done
exit "$missing"
