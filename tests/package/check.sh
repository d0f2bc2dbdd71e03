#!/usr/bin/env bash
# Makes the Debian package from a build tree, checks it with Debian's own checkers (lintian,
# appstreamcli), unpacks it into a temporary root (it is never installed) and checks what it holds
# and that its programs run from there.
#
#   tests/package/check.sh BUILD_DIR VERSION DEB_VERSION
set -euo pipefail
export TRAVUNO_BUILD_DIR=$1
VERSION=$2
DEB_VERSION=$3
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"

TMP=$(make_work_dir travuno-package)
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() { # check WHAT ACTUAL EXPECTED
  [[ $2 == "$3" ]] || fail "$1: got [$2], expected [$3]"
}

deb=$(bash "$REPO/scripts/package.sh" "$TMP/out" | tail -n 1)
echo "package: $deb ($(stat -c %s "$deb") bytes)"

# What the package says of itself and what it holds.
check "package name" "$(basename "$deb")" "travuno_${DEB_VERSION}_$(dpkg --print-architecture).deb"
check "version" "$(dpkg-deb -f "$deb" Version)" "$DEB_VERSION"
# Any error or warning fails; information tags (hardening hints and the like) do not.
lint_status=0
lint=$(lintian --fail-on error,warning "$deb" 2>&1) || lint_status=$?
lint=$(grep -v "running with root privileges" <<<"$lint" || true)
((lint_status == 0)) && [[ -z $lint ]] || fail "lintian (status $lint_status): $lint"
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for dep in firebird3.0-server-core libfbclient2 libqt6widgets6 libqt6multimedia6 libxlsxwriter4 \
  libstdc++6; do
  [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] || fail "no dependency on $dep"
done
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort | tr '\n' ' ')
modes=$(dpkg-deb -c "$deb" | awk '{print $1}' | sort -u | tr '\n' ' ')
check "modes" "$modes" "-rw-r--r-- -rwxr-xr-x drwxr-xr-x "
check "files" "$files" "./usr/bin/travuno ./usr/bin/travuno-mkdb \
./usr/share/applications/travuno.desktop ./usr/share/doc/travuno/changelog.Debian.gz \
./usr/share/doc/travuno/copyright ./usr/share/icons/hicolor/scalable/apps/travuno.svg \
./usr/share/man/man1/travuno-mkdb.1.gz ./usr/share/man/man1/travuno.1.gz \
./usr/share/metainfo/org.travuno.Travuno.metainfo.xml "

ROOT=$TMP/root
dpkg-deb -x "$deb" "$ROOT"
chmod 755 "$TMP" "$ROOT" # the demo below runs as another user
desktop-file-validate "$ROOT/usr/share/applications/travuno.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/org.travuno.Travuno.metainfo.xml" ||
  fail "AppStream metadata"
[[ $(file -b "$ROOT/usr/share/icons/hicolor/scalable/apps/travuno.svg") == SVG* ]] || fail "icon"
for program in travuno travuno-mkdb; do
  [[ $(file -b "$ROOT/usr/bin/$program") == *", stripped"* ]] || fail "$program not stripped"
done

# The command line answers without a display: opening a window here would abort.
DRIVE=$TMP/drive
HOME_DIR=$TMP/home
mkdir -p "$DRIVE" "$HOME_DIR"
station=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TRAVUNO_DRIVE_C="$DRIVE"
  "$ROOT/usr/bin/travuno")
check "--version" "$("${station[@]}" --version)" "travuno $VERSION"
help=$("${station[@]}" --help)
for text in "TRAVUNO_DRIVE_<X>" "FIREBIRD_LOCK" "C:\\Travuno\\Conf.ini" "$DRIVE/Travuno/Conf.ini"; do
  [[ $help == *"$text"* ]] || fail "--help does not mention $text"
done
# Each manual page names every option and environment variable its program's --help names.
for program in travuno travuno-mkdb; do
  page=$(LC_ALL=C MANWIDTH=200 man -l -P cat "$ROOT/usr/share/man/man1/$program.1.gz" 2>&1)
  [[ $page == *"$program"* ]] || fail "manual page of $program: $page"
  for word in $(env -u DISPLAY TRAVUNO_DRIVE_C="$DRIVE" "$ROOT/usr/bin/$program" --help 2>&1 |
    grep -oE -- '--[a-z]+|TRAVUNO_[A-Z_<>]+|FIREBIRD_[A-Z]+' | sort -u); do
    [[ $page == *"$word"* ]] || fail "the manual page of $program does not mention $word"
  done
done
for args in "--bogus" "--version --help" "-platform offscreen"; do
  status=0
  # shellcheck disable=SC2086 # the arguments are meant to split
  out=$("${station[@]}" $args 2>"$TMP/err") || status=$?
  check "exit status of travuno $args" "$status" 2
  check "output of travuno $args" "$out" ""
  grep -q "unexpected argument" "$TMP/err" || fail "travuno $args: $(cat "$TMP/err")"
done

# The demo, made the way a user other than root makes it from a desktop: no FIREBIRD_LOCK.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  if "${as_user[@]}" test -x "$ROOT/usr/bin/travuno-mkdb"; then
    chown nobody: "$DRIVE" "$HOME_DIR"
  else
    echo "note: nobody cannot reach $TMP; the demo is made as root" >&2
    as_user=()
  fi
fi
mkdb() {
  "${as_user[@]}" env -u FIREBIRD_LOCK HOME="$HOME_DIR" TRAVUNO_DRIVE_C="$DRIVE" \
    "$ROOT/usr/bin/travuno-mkdb" "$@"
}
made=$(mkdb demo)
echo "$made"
check "first demo run" "$made" "created $DRIVE/Travuno/Conf.ini
created $DRIVE/Travuno/Dados/DRAV.FDB
created $DRIVE/Travuno/Dados/TRAVUNO.FDB
created $DRIVE/Travuno/ALARM.wav"
cmp -s "$DRIVE/Travuno/Conf.ini" <(printf '%s\r\n' '[DADOS]' \
  'Caminho_Dados=C:\Travuno\Dados\DRAV.FDB' 'Caminho_Travuno=C:\Travuno\Dados\TRAVUNO.FDB') ||
  fail "Conf.ini: $(cat -A "$DRIVE/Travuno/Conf.ini")"
[[ $(file -b "$DRIVE/Travuno/ALARM.wav") == *WAVE* ]] || fail "ALARM.wav"
lock=(env -u FIREBIRD_LOCK) # as the programs chose it
if [[ ${#as_user[@]} -ne 0 || $(id -u) -ne 0 ]]; then
  lock=(env FIREBIRD_LOCK="$HOME_DIR/.local/share/travuno/firebird-lock")
fi
company=$(echo "select trim(nome) from empresa;" | "${as_user[@]}" "${lock[@]}" isql-fb -q -u SYSDBA -ch UTF8 "$DRIVE/Travuno/Dados/DRAV.FDB" | grep -c "LOJA DEMONSTRAÇÃO" || true)
check "demo store in DRAV.FDB" "$company" 1
before=$(cd "$DRIVE" && find . -type f -exec md5sum {} + | sort)
check "second demo run" "$(mkdb demo)" ""
check "files after the second run" "$(cd "$DRIVE" && find . -type f -exec md5sum {} + | sort)" \
  "$before"

if ((failures)); then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
