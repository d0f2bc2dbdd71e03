#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test against a private Firebird server that
# lives in a fresh temporary folder for the length of the run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
build_all # every target

WORK=$(make_work_dir travuno-test)
FB_ROOT_DIR=$WORK/fb
cleanup() {
  "$REPO/scripts/firebird-server.sh" stop "$FB_ROOT_DIR" || true
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export TRAVUNO_DB_PASSWORD=${TRAVUNO_DB_PASSWORD:-bovinetra}
port=$("$REPO/scripts/firebird-server.sh" start "$FB_ROOT_DIR")
export TRAVUNO_TEST_SERVER=127.0.0.1/$port
export TRAVUNO_TEST_DIR=$FB_ROOT_DIR/data
# Tests never see the user's own C: drive (Conf.ini, ALARM.wav, Verif_cod.TXT).
export TRAVUNO_DRIVE_C=$WORK/drive_c
mkdir -p "$TRAVUNO_DRIVE_C"
# The embedded engine needs a lock folder of its own when we are not root.
if [[ $(id -u) -ne 0 ]]; then
  mkdir -p "$WORK/lock"
  export FIREBIRD_LOCK=$WORK/lock
fi

status=0
ctest --test-dir "$BUILD" --output-on-failure -j2 || status=$?
exit "$status"
