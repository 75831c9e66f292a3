#!/usr/bin/env bash
# Checks LV2 descriptions against the schemas of Debian's lv2-dev with sord_validate (Debian's sordi);
# fails on any error it finds.
set -euo pipefail
mapfile -t schemas < <(dpkg -L lv2-dev | grep '\.ttl$' | grep -v '/manifest\.ttl$')
if [ ${#schemas[@]} -eq 0 ]; then
  echo "no LV2 schemas: scripts/setup.sh installs lv2-dev" >&2
  exit 1
fi
report=$(sord_validate "${schemas[@]}" "$@" 2>&1)
echo "$report"
echo "$report" | tail -n 1 | grep -q '^Found 0 errors'
