#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test against a private Firebird server that
# lives in a fresh temporary folder for the length of the run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
build_all # every target

start_private_server "$(make_work_dir travuno-test)"

status=0
ctest --test-dir "$BUILD" --output-on-failure -j2 || status=$?
exit "$status"
