# Sourced by the window tests.
# find_game_window PID: sets win to the game's visible window once it has
# one, or to nothing when process PID ends first or 30 s pass (a start
# under a sanitizer on a loaded machine takes seconds).
find_game_window() {
  local deadline=$((SECONDS + 30))
  win=
  while ((SECONDS < deadline)); do
    kill -0 "$1" 2>/dev/null || break
    win=$(xdotool search --onlyvisible --name '^pushwright$' 2>/dev/null | head -n 1)
    [[ -n $win ]] && break
    sleep 0.1
  done
}
