#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test against a private Firebird server that
# lives in a fresh temporary folder for the length of the run.
#   scripts/test.sh              the normal build (build/)
#   scripts/test.sh --sanitize   a second build with AddressSanitizer and UndefinedBehaviorSanitizer
#                                (build-sanitize/); any finding fails the test that met it
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

case ${1:-} in
"") ;;
--sanitize)
  BUILD=${TRAVUNO_SANITIZE_BUILD_DIR:-$REPO/build-sanitize}
  CMAKE_EXTRA_ARGS=(-DTRAVUNO_SANITIZE=ON)
  # Leaks inside the system's Qt, font and Firebird client libraries are theirs, not ours.
  export LSAN_OPTIONS=suppressions=$REPO/tests/sanitizer/lsan.supp:print_suppressions=0
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  ;;
*)
  echo "usage: $0 [--sanitize]" >&2
  exit 2
  ;;
esac

install_missing
build_all # every target

start_private_server "$(make_work_dir travuno-test)"

status=0
log=$BUILD/ctest-output.log
ctest --test-dir "$BUILD" --output-on-failure -j2 --output-log "$log" || status=$?
# LeakSanitizer's own scan of the threads at exit now and then crashes ("Tracer caught signal")
# when a system library ends a thread at that moment. That is no finding about our code: the
# tests that met it run once more, and any finding or failure there stands.
if ((status)) && [[ -n ${ASAN_OPTIONS:-} ]] &&
  grep -q 'LeakSanitizer has encountered a fatal error' "$log"; then
  echo "The leak checker itself crashed at exit; running the failed tests once more." >&2
  status=0
  ctest --test-dir "$BUILD" --output-on-failure --rerun-failed || status=$?
fi
exit "$status"
