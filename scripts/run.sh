#!/usr/bin/env bash
# Builds Varnik and starts it. Installs what it needs first; safe to run
# again. Without a display it runs under Xvfb and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running Varnik under Xvfb (a virtual display)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/app/varnik "$@"
fi
exec build/app/varnik "$@"
