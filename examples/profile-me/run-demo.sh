#!/usr/bin/env bash
# The main job: the profiling cycle on PROFILE-ME. Until the cycle exists, show what the profiler offers.
set -euo pipefail
BIN="$1"
"$BIN/profiler" --help
