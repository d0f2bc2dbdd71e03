#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo once and opens the station on it.
#
# `travuno-mkdb demo` makes what is missing of the demo under the mapped drive C
# (TRAVUNO_DRIVE_C, default ~/.local/share/travuno/drive_c): Travuno/Conf.ini, the DRAV back
# office Travuno/Dados/DRAV.FDB with demo data, the count database Travuno/Dados/TRAVUNO.FDB and
# Travuno/ALARM.wav. The databases are named by bare paths, so the station opens them with the
# embedded engine and no server is needed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
build_all travuno travuno-mkdb

"$BUILD/tools/travuno-mkdb" demo
exec "$BUILD/src/travuno"
