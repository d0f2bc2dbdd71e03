#!/usr/bin/env bash
# A private Firebird 3 SuperServer for the tests, the demo and several stations on one machine.
# It never touches the system Firebird service: everything it uses lives under its root folder.
#
#   scripts/firebird-server.sh start  [ROOT] [PORT]   prints the port on stdout
#   scripts/firebird-server.sh stop   [ROOT]
#   scripts/firebird-server.sh status [ROOT]          exit 0 when running, 3 when stopped
#
# ROOT defaults to $FB_ROOT, then /tmp/travuno-fb. PORT defaults to $FB_PORT, then 3050 when that
# is free, else a free port. The SYSDBA password is $TRAVUNO_DB_PASSWORD (default bovinetra).
set -euo pipefail

FB_SERVER=/usr/sbin/firebird
FB_ISQL=/usr/bin/isql-fb
FB_SVCMGR=/usr/bin/fbsvcmgr
FB_READY_SECONDS=10
FB_STOP_SECONDS=20

usage() {
  echo "usage: $0 start|stop|status [ROOT] [PORT]" >&2
  exit 2
}

log() { echo "firebird-server: $*" >&2; }
die() {
  log "$*"
  exit 1
}

fb_libdir() {
  local d
  for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0; do
    if [[ -f $d/plugins/libEngine12.so ]]; then
      echo "$d"
      return 0
    fi
  done
  die "Firebird 3.0 server files not found (install firebird3.0-server-core)"
}

# Inodes of the listening TCP sockets on a port, any address.
listen_inodes() {
  local hex
  hex=$(printf '%04X' "$1")
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null |
    awk -v p=":$hex" '$4 == "0A" && substr($2, length($2) - 4) == p { print $10 }'
}

port_free() { [[ -z $(listen_inodes "$1") ]]; }

# True when process $1 holds the listening socket of port $2. Guards against a readiness check
# that would succeed against someone else's server after ours failed to bind.
owns_port() {
  local pid=$1 inode fd
  for inode in $(listen_inodes "$2"); do
    for fd in /proc/"$pid"/fd/*; do
      [[ $(readlink "$fd" 2>/dev/null) == "socket:[$inode]" ]] && return 0
    done
  done
  return 1
}

pick_port() {
  if port_free 3050; then
    echo 3050
    return
  fi
  local i p
  for ((i = 0; i < 200; i++)); do
    p=$((20000 + RANDOM % 40000))
    if port_free "$p"; then
      echo "$p"
      return
    fi
  done
  die "no free TCP port found"
}

# Pid of the server of this root, when it is alive.
server_pid() {
  local pid
  [[ -f $ROOT/firebird.pid ]] || return 1
  pid=$(<"$ROOT/firebird.pid")
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$FB_SERVER" ]] || return 1
  echo "$pid"
}

prepare_root() {
  local lib=$1 port=$2
  mkdir -p "$ROOT/lock" "$ROOT/tmp" "$ROOT/data" "$ROOT/intl"
  ln -sfn "$lib/plugins" "$ROOT/plugins"
  ln -sfn "$lib/UDF" "$ROOT/UDF"
  ln -sfn "$lib/firebird.msg" "$ROOT/firebird.msg"
  # A symlinked intl folder loads the module but its character sets stay "not installed".
  cp -fL "$lib/intl/libfbintl.so" "$lib/intl/fbintl.conf" "$ROOT/intl/"
  cat >"$ROOT/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $ROOT/security3.fdb
AuthServer = Srp
UserManager = Srp
ServerMode = Super
WireCrypt = Enabled
EOF
}

# Runs a command inside this root's configuration (never exported to the caller).
in_root() {
  env FIREBIRD="$ROOT" FIREBIRD_LOCK="$ROOT/lock" FIREBIRD_TMP="$ROOT/tmp" "$@"
}

# The security database is made with the embedded engine, before the server opens it, so that it
# always holds SYSDBA with the current password.
create_security_db() {
  local password=${PASSWORD//\'/\'\'} file=${ROOT//\'/\'\'}/security3.fdb
  rm -f "$ROOT/security3.fdb"
  in_root "$FB_ISQL" -q -user SYSDBA >"$ROOT/security.out" 2>&1 <<EOF || {
CREATE DATABASE '$file';
CREATE USER SYSDBA PASSWORD '$password';
COMMIT;
EOF
    cat "$ROOT/security.out" >&2
    die "could not create $ROOT/security3.fdb"
  }
  if grep -q . "$ROOT/security.out"; then
    cat "$ROOT/security.out" >&2
    die "could not create $ROOT/security3.fdb"
  fi
  rm -f "$ROOT/security.out"
}

server_answers() {
  ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD" "$FB_SVCMGR" "127.0.0.1/$1:service_mgr" \
    info_server_version >/dev/null 2>&1
}

# A zombie child of ours counts as gone.
alive() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}

stop_pid() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < FB_STOP_SECONDS * 10; i++)); do
    alive "$pid" || return 0
    sleep 0.1
  done
  log "server $pid ignored SIGTERM, killing it"
  kill -KILL "$pid" 2>/dev/null || true
}

# One attempt: launch on $1 and wait until it answers. Returns 1 when the server died or another
# process holds the port.
launch() {
  local port=$1 pid i
  # exec keeps $! the server's own pid (it does not fork); setsid detaches it from our terminal.
  env FIREBIRD="$ROOT" FIREBIRD_LOCK="$ROOT/lock" FIREBIRD_TMP="$ROOT/tmp" \
    setsid "$FB_SERVER" >"$ROOT/firebird.out" 2>&1 </dev/null &
  pid=$!
  echo "$pid" >"$ROOT/firebird.pid"
  for ((i = 0; i < FB_READY_SECONDS * 10; i++)); do
    if ! alive "$pid"; then
      log "server exited during start-up:"
      tail -n 20 "$ROOT/firebird.out" >&2 || true
      rm -f "$ROOT/firebird.pid"
      return 1
    fi
    if owns_port "$pid" "$port" && server_answers "$port"; then
      return 0
    fi
    if ! port_free "$port" && ! owns_port "$pid" "$port" && ((i > 20)); then
      log "port $port is held by another process"
      stop_pid "$pid"
      rm -f "$ROOT/firebird.pid"
      return 1
    fi
    sleep 0.1
  done
  log "server did not answer within ${FB_READY_SECONDS}s"
  stop_pid "$pid"
  rm -f "$ROOT/firebird.pid"
  return 1
}

cmd_start() {
  local lib port pid attempt
  if pid=$(server_pid); then
    port=$(<"$ROOT/port")
    log "already running (pid $pid) on 127.0.0.1/$port"
    echo "$port"
    return 0
  fi
  [[ -x $FB_SERVER && -x $FB_ISQL && -x $FB_SVCMGR ]] ||
    die "Firebird server tools missing (install firebird3.0-server firebird3.0-utils)"
  lib=$(fb_libdir)
  for attempt in 1 2 3 4 5; do
    if [[ -n $REQUESTED_PORT ]]; then
      port=$REQUESTED_PORT
      port_free "$port" || die "port $port is already in use"
    else
      port=$(pick_port)
    fi
    prepare_root "$lib" "$port"
    create_security_db
    if launch "$port"; then
      echo "$port" >"$ROOT/port"
      log "running (pid $(<"$ROOT/firebird.pid")) on 127.0.0.1/$port, root $ROOT"
      echo "$port"
      return 0
    fi
    [[ -z $REQUESTED_PORT ]] || break
    log "retrying on another port (attempt $attempt failed)"
  done
  die "could not start the server"
}

cmd_stop() {
  local pid
  if pid=$(server_pid); then
    stop_pid "$pid"
    log "stopped (pid $pid)"
  else
    log "not running"
  fi
  rm -f "$ROOT/firebird.pid"
}

cmd_status() {
  local pid
  if pid=$(server_pid); then
    echo "running (pid $pid) on 127.0.0.1/$(<"$ROOT/port"), root $ROOT"
  else
    echo "stopped"
    return 3
  fi
}

[[ $# -ge 1 && $# -le 3 ]] || usage
COMMAND=$1
ROOT=${2:-${FB_ROOT:-/tmp/travuno-fb}}
REQUESTED_PORT=${3:-${FB_PORT:-}}
PASSWORD=${TRAVUNO_DB_PASSWORD:-bovinetra}
if [[ -n $REQUESTED_PORT && ! $REQUESTED_PORT =~ ^[0-9]+$ ]]; then
  die "bad port: $REQUESTED_PORT"
fi
if [[ $COMMAND == start ]]; then
  mkdir -p "$ROOT"
fi
if [[ -d $ROOT ]]; then
  ROOT=$(cd "$ROOT" && pwd -P)
fi

case $COMMAND in
  start) cmd_start ;;
  stop) cmd_stop ;;
  status) cmd_status ;;
  *) usage ;;
esac
