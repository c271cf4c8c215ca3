#!/bin/bash
# Starts telvane under Xvfb in the desktop's light palette and again in a dark one (the desktop's
# palette set through the qt6ct platform theme, as a desktop user sets it), on a store with demo
# messages; takes a screenshot of the main window and of the About box in each, kept in OUT_DIR as
# main-light.png, about-light.png, main-dark.png and about-dark.png, and checks that the window's
# face and the message list follow the palette.
# Usage: palettes.sh TELVANE ADMIN HOME_DIR OUT_DIR
set -u
TELVANE=$1
ADMIN=$2
SCRATCH=$3
OUT=$4

command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
for tool in xdotool import convert; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

rm -rf "$SCRATCH"
mkdir -p "$SCRATCH" "$OUT"
export HOME=$SCRATCH XDG_CONFIG_HOME=$SCRATCH/.config XDG_DATA_HOME=$SCRATCH/.local/share \
  XDG_STATE_HOME=$SCRATCH/.local/state XDG_RUNTIME_DIR=$SCRATCH/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
LOG=$SCRATCH/debug.txt

. "$(dirname "$0")/xvfb.sh"
start_xvfb 1024x768x24
TELVANE_PID=
cleanup() {
  [ -n "$TELVANE_PID" ] && kill $TELVANE_PID 2>/dev/null
  kill $XVFB 2>/dev/null
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; echo "--- debug output"; cat "$LOG"; exit 1; }

"$ADMIN" profile create default --display-name "Alice Lindqvist" --default >/dev/null ||
  fail "telvane-admin could not make the profile"
"$ADMIN" seed --profile default --folder Inbox --count 30 >/dev/null 2>&1 ||
  fail "telvane-admin could not seed the Inbox"

# The dark palette as the desktop's configuration tool writes it.
mkdir -p "$XDG_CONFIG_HOME/qt6ct"
cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<EOF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
EOF

# The brightness (0 to 255) of the colour most of a region of a screenshot has.
brightness() { # png geometry
  convert "$1" -crop "$2" +repage -format %c histogram:info:- |
    sort -rn | head -1 | sed 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/' |
    awk '{ printf "%d", ($1 + $2 + $3) / 3 }'
}

run() { # palette
  local palette=$1 shot=$OUT/main-$1.png about=$OUT/about-$1.png
  : >"$LOG"
  if [ "$palette" = dark ]; then
    QT_QPA_PLATFORMTHEME=qt6ct "$TELVANE" --debug 2>"$LOG" &
  else
    "$TELVANE" --debug 2>"$LOG" &
  fi
  TELVANE_PID=$!
  WIN=
  for i in $(seq 1 100); do
    WIN=$(xdotool search --onlyvisible --name '^Telvane( - .*)?$' 2>/dev/null | head -1)
    [ -n "$WIN" ] && break
    kill -0 $TELVANE_PID 2>/dev/null || fail "telvane ended before showing its window ($palette)"
    sleep 0.2
  done
  [ -n "$WIN" ] || fail "no window titled Telvane ($palette)"
  xdotool windowsize "$WIN" 1024 768 windowmove "$WIN" 0 0
  sleep 1
  xdotool windowfocus --sync "$WIN" 2>/dev/null
  # Any input takes the splash window away; Down, Down then selects the Inbox in the folder tree.
  xdotool key --window "$WIN" Down
  sleep 0.5
  xdotool key --window "$WIN" Down
  sleep 1.5
  import -window root "$shot" || fail "no screenshot of the main window ($palette)"

  # Help > About: the program's own dialog, in the program's dialog colour.
  xdotool key --window "$WIN" alt+h
  sleep 0.5
  xdotool key a
  DLG=
  for i in $(seq 1 50); do
    DLG=$(xdotool search --onlyvisible --name '^About' 2>/dev/null | head -1)
    [ -n "$DLG" ] && break
    sleep 0.2
  done
  [ -n "$DLG" ] || fail "no About box ($palette)"
  sleep 0.5
  import -window "$DLG" "$about" || fail "no screenshot of the About box ($palette)"
  xdotool key Escape
  sleep 0.3

  kill $TELVANE_PID
  wait $TELVANE_PID 2>/dev/null
  TELVANE_PID=
}

run light
run dark

# The status bar's face (the bottom strip of the screen) and the message list (right of the folder
# tree, below the column headings) take the palette: light in the light one, dark in the dark one.
for region in "400x14+300+752" "200x200+330+150"; do
  light=$(brightness "$OUT/main-light.png" $region)
  dark=$(brightness "$OUT/main-dark.png" $region)
  [ "$light" -ge 170 ] || fail "region $region is not light in the light palette ($light)"
  [ "$dark" -le 100 ] || fail "region $region is not dark in the dark palette ($dark): is qt6ct installed?"
done

echo "PASS"
