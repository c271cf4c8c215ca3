# Sourced by the end-to-end drivers: start_xvfb SIZE starts a virtual X server on a free display and
# sets XVFB (its process) and DISPLAY. Servers started at the same moment may try the same display;
# a display counts only once its lock file names this server, otherwise the next one is tried.
start_xvfb() { # size
  local n lock first=$((90 + RANDOM % 60))
  for k in $(seq 0 69); do
    n=$((90 + (first - 90 + k) % 70))
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
    Xvfb :$n -screen 0 "$1" -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB=$!
    for i in $(seq 1 50); do
      lock=$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock" || true)
      [ -n "$lock" ] && [ -e /tmp/.X11-unix/X$n ] && break
      kill -0 $XVFB 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 $XVFB 2>/dev/null && [ "$lock" = "$XVFB" ]; then
      export DISPLAY=:$n
      for i in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && return 0; sleep 0.1; done
    fi
    kill $XVFB 2>/dev/null
    wait $XVFB 2>/dev/null
  done
  echo "FAIL: no virtual X server of its own"
  exit 1
}
