#!/usr/bin/env bash
# with_xvfb.sh SCREEN COMMAND [ARG...]: runs COMMAND with DISPLAY set to an
# X server of its own (Xvfb, one screen of SCREEN, for instance 1024x768x24)
# and ends the server afterwards; the status is COMMAND's.
#
# The server chooses a free display itself (-displayfd) and names it only
# once it accepts connections, so window tests run side by side never pick
# the same display or start a client before its server is up, which a
# search of the lock files for a free number cannot promise under load.
# Status 1 with one line when the server does not come up within 30 s.
set -uo pipefail
screen=$1
shift

dir=$(mktemp -d "${TMPDIR:-/tmp}/pushwright-xvfb-XXXXXX")
trap 'rm -rf "$dir"' EXIT
exec {displayfd}>"$dir/display"
Xvfb -displayfd "$displayfd" -screen 0 "$screen" -nolisten tcp -noreset >"$dir/log" 2>&1 &
server=$!
exec {displayfd}>&-

display=
for _ in $(seq 300); do
  read -r display <"$dir/display" && [[ -n $display ]] && break
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.1
done
if [[ -z $display ]]; then
  echo "with_xvfb.sh: the X server did not start: $(tail -n 1 "$dir/log")" >&2
  kill "$server" 2>/dev/null
  exit 1
fi

XVFB_PID=$server DISPLAY=:$display "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
