#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A CUPS scheduler of its own with no print queue, for the tests of "no printer installed":
#
#   empty_print_server.sh start FOLDER    starts it; prints the CUPS_SERVER value of its socket
#   empty_print_server.sh stop FOLDER     stops the scheduler that start left in FOLDER
#
# The scheduler keeps its configuration, spool, state and logs in FOLDER, listens on a local
# socket there only and shares nothing with the system's scheduler. start returns once the
# scheduler answers (up to 30 seconds); its exit status is not 0 when it does not.
set -euo pipefail
action=$1
folder=$(realpath -m "$2")
socket=$folder/cups.sock

case $action in
start)
  mkdir -p "$folder"/{spool,cache,state,log}
  chmod 0755 "$folder"
  cat >"$folder/cupsd.conf" <<CONF
Listen $socket
Browsing No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
  cat >"$folder/cups-files.conf" <<CONF
ServerRoot $folder
RequestRoot $folder/spool
CacheDir $folder/cache
StateDir $folder/state
TempDir $folder/spool
ErrorLog $folder/log/error_log
AccessLog $folder/log/access_log
PageLog $folder/log/page_log
CONF
  cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
  [[ -x $cupsd ]] || { echo "cupsd is not installed (scripts/setup.sh installs cups)" >&2; exit 1; }
  "$cupsd" -f -c "$folder/cupsd.conf" -s "$folder/cups-files.conf" \
    </dev/null >"$folder/log/cupsd.out" 2>&1 &
  echo $! >"$folder/pid"
  deadline=$((SECONDS + 30))
  until CUPS_SERVER=$socket lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; do
    if ! kill -0 "$(cat "$folder/pid")" 2>/dev/null || ((SECONDS >= deadline)); then
      echo "the empty print server did not start:" >&2
      cat "$folder/log/cupsd.out" "$folder/log/error_log" >&2 2>/dev/null || true
      exit 1
    fi
    sleep 0.1
  done
  echo "$socket"
  ;;
stop)
  if [[ -s $folder/pid ]]; then
    pid=$(cat "$folder/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$folder/pid"
  fi
  ;;
*)
  echo "usage: empty_print_server.sh start|stop FOLDER" >&2
  exit 2
  ;;
esac
