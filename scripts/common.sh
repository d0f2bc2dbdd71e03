# Shared by the scripts in this folder: package installation and the build.
# shellcheck shell=bash

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TRAVUNO_BUILD_DIR:-$REPO/build}

# Debian 12 packages for building, testing and running the station and its private server (the
# .xlsx export's libxlsxwriter, read back in the tests by openpyxl), and for making and checking
# its Debian package (dpkg-shlibdeps, file, desktop-file-validate, lintian, appstreamcli).
TRAVUNO_PACKAGES=(
  cmake g++ make
  qt6-base-dev qt6-multimedia-dev fonts-dejavu-core
  firebird-dev libfbclient2 firebird3.0-server firebird3.0-server-core firebird3.0-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool imagemagick clang-format
  libxlsxwriter-dev python3-openpyxl
  dpkg-dev file desktop-file-utils lintian appstream
)

as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "need root (or sudo) to run: $*" >&2
    return 1
  fi
}

# Installs only what is missing; the package lists are refreshed only when something is.
install_missing() {
  local pkg missing=()
  for pkg in "${TRAVUNO_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}" >&2
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# Extra configure options for build_all (the sanitizer build sets its own).
CMAKE_EXTRA_ARGS=()

# build_all [TARGET...]: configures once and builds the given targets (all when none).
build_all() {
  local targets=() t
  for t in "$@"; do
    targets+=(--target "$t")
  done
  if [[ ! -f $BUILD/CMakeCache.txt ]]; then
    cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${CMAKE_EXTRA_ARGS[@]}"
  fi
  cmake --build "$BUILD" -j"$(nproc)" "${targets[@]}"
}

# A fresh folder for one run. Its name holds digits only after the prefix: the station tells a
# back office's kind from the letters of its path, so random letters could change a test.
make_work_dir() {
  local prefix=$1 dir
  while :; do
    dir="${TMPDIR:-/tmp}/$prefix-$$-$RANDOM$RANDOM"
    mkdir "$dir" 2>/dev/null && break
  done
  echo "$dir"
}

# start_private_server WORK: a private Firebird server rooted in WORK/fb for this run, stopped
# and WORK removed when the script exits. Exports what the tests and benchmarks read: the
# server's address, its data folder and a C: drive of their own.
start_private_server() {
  WORK=$1
  FB_ROOT_DIR=$WORK/fb
  trap 'stop_private_server' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  export TRAVUNO_DB_PASSWORD=${TRAVUNO_DB_PASSWORD:-bovinetra}
  local port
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
}

stop_private_server() {
  "$REPO/scripts/firebird-server.sh" stop "$FB_ROOT_DIR" || true
  rm -rf "$WORK"
}
