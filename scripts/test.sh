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

# The failed tests whose own output ends in the leak checker's crash.
leak_checker_crashed() {
  awk '
    /Test +#[0-9]+: [^ ]+ \.+ *\*\*\*/ { t = $0; sub(/.*Test +#[0-9]+: /, "", t); sub(/ .*/, "", t); next }
    /^ *Start +[0-9]+: / || /Test +#[0-9]+: [^ ]+ \.+ +Passed/ { t = ""; next }
    t != "" && /LeakSanitizer has encountered a fatal error/ { crashed[t] = 1 }
    END { for (t in crashed) print t }' "$1" | sort
}

# LeakSanitizer's own scan of the threads at exit now and then crashes ("Tracer caught signal")
# when a system library ends a thread at that moment. That is no finding about our code: when
# every failed test failed that way, those tests run once more, and any finding or failure there
# stands. Any other failure stands at once.
if ((status)) && [[ -n ${ASAN_OPTIONS:-} ]]; then
  failed=$(cut -d: -f2 "$BUILD/Testing/Temporary/LastTestsFailed.log" | sort)
  if [[ -n $failed && $failed == "$(leak_checker_crashed "$log")" ]]; then
    echo "The leak checker itself crashed at exit in: $failed; running those once more." >&2
    status=0
    ctest --test-dir "$BUILD" --output-on-failure -R "^($(paste -sd'|' <<<"$failed"))\$" ||
      status=$?
  fi
fi
exit "$status"
