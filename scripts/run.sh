#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo once and opens the station on it.
#
# The demo lives under the mapped drive C (TRAVUNO_DRIVE_C, default
# ~/.local/share/travuno/drive_c): Travuno/Conf.ini, the DRAV back office Travuno/Dados/DRAV.FDB
# with demo data, the count database Travuno/Dados/TRAVUNO.FDB and Travuno/ALARM.wav. Files that
# exist are left alone. The databases are named by bare paths, so the station opens them with the
# embedded engine and no server is needed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
build_all travuno travuno-mkdb

MKDB=$BUILD/tools/travuno-mkdb
STATION=$BUILD/src/travuno
export TRAVUNO_DRIVE_C=${TRAVUNO_DRIVE_C:-$HOME/.local/share/travuno/drive_c}
TRAVUNO_DIR=$TRAVUNO_DRIVE_C/Travuno
mkdir -p "$TRAVUNO_DIR/Dados"

# The embedded engine needs a writable lock folder when we are not root.
if [[ $(id -u) -ne 0 && -z ${FIREBIRD_LOCK:-} ]]; then
  export FIREBIRD_LOCK=$HOME/.local/share/travuno/firebird-lock
  mkdir -p "$FIREBIRD_LOCK"
fi

if [[ ! -e $TRAVUNO_DIR/Conf.ini ]]; then
  printf '%s\r\n' '[DADOS]' \
    'Caminho_Dados=C:\Travuno\Dados\DRAV.FDB' \
    'Caminho_Travuno=C:\Travuno\Dados\TRAVUNO.FDB' >"$TRAVUNO_DIR/Conf.ini"
  echo "created $TRAVUNO_DIR/Conf.ini"
fi
if [[ ! -e $TRAVUNO_DIR/Dados/DRAV.FDB ]]; then
  "$MKDB" drav "$TRAVUNO_DIR/Dados/DRAV.FDB" --demo
fi
if [[ ! -e $TRAVUNO_DIR/Dados/TRAVUNO.FDB ]]; then
  "$MKDB" count "$TRAVUNO_DIR/Dados/TRAVUNO.FDB"
fi
if [[ ! -e $TRAVUNO_DIR/ALARM.wav ]]; then
  "$MKDB" alarm "$TRAVUNO_DIR/ALARM.wav"
  echo "created $TRAVUNO_DIR/ALARM.wav"
fi

exec "$STATION"
