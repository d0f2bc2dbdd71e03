#!/usr/bin/env bash
# Installs what is missing, builds the two programs and makes the Debian package
# travuno_VERSION_ARCH.deb in the build folder (or in OUT_DIR when given); prints its path.
#
#   scripts/package.sh [OUT_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

OUT=${1:-$BUILD}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

install_missing
build_all travuno travuno-mkdb
# CPack makes the package's folders with the caller's umask; installed folders must be 755.
umask 022
if ! log=$(cpack --config "$BUILD/CPackConfig.cmake" -B "$OUT" 2>&1); then
  echo "$log" >&2
  exit 1
fi
# CPack reports "CPack: - package: /path/travuno_1.0.1.1_amd64.deb generated."
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$log")
[[ -f $deb ]] || {
  echo "$log" >&2
  exit 1
}
echo "$deb"
