#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
exec ./build/src/divo "$@"
