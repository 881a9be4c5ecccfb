#!/usr/bin/env bash
# Builds the program with the files it ships (not the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
BUILD_TARGETS=divo source tools/setup.sh
exec ./build/src/divo "$@"
