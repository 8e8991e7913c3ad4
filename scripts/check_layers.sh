#!/usr/bin/env bash
# Layering check: the shared services in src/base/ include nothing from
# another src/ folder, and only the run driver (src/run/) includes src/run/.
# Prints every offending include line and fails when there is one.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"

folders=$(find src -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort | paste -sd'|')
bad=0

# base/ sits at the bottom: only its own headers, the module headers of
# include/ and system headers.
hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($folders)/" src/base \
       | grep -vE "#[[:space:]]*include[[:space:]]*\"base/" || true)
if [ -n "$hits" ]; then
  echo "src/base/ must not include other source folders:"
  echo "$hits"
  bad=1
fi

# run/ sits on top: nothing below it may include it.
hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"run/" src include \
       --include='*.h' --include='*.cpp' | grep -v '^src/run/' || true)
if [ -n "$hits" ]; then
  echo "only src/run/ may include src/run/:"
  echo "$hits"
  bad=1
fi

[ "$bad" -eq 0 ] && echo "layering check: ok"
exit "$bad"
