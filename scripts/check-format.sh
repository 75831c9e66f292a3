#!/usr/bin/env bash
# Fails when a source file differs from what .clang-format makes of it; lists the files.
set -euo pipefail
cd "$(dirname "$0")/.."
tool="${1:-clang-format}"
mapfile -t files < <(find ZQ ZQ_cfuncs spcpp tools tests bench qorv host vst2 fuzz -name '*.cpp' -o -name '*.h' | sort)
bad=()
for file in "${files[@]}"; do
  if ! "$tool" --dry-run --Werror "$file" >/dev/null 2>&1; then
    bad+=("$file")
  fi
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "not formatted (run: $tool -i FILE):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "${#files[@]} files formatted"
