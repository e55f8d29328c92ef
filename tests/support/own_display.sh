#!/usr/bin/env bash
# Runs a command on an X server of its own, for tests that read their windows
# back, move the keyboard focus or press keys, and so cannot share a display
# with tests running beside them. The server picks a free display number
# itself and reports it, so several can start at once. It never resets: a
# server resetting after its last client left refuses the next connection.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fifo"' EXIT
read -r number <"$fifo"
DISPLAY=":$number" "$@"
