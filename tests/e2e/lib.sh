# Sourced by the end-to-end scenarios: a scratch HOME with a folder for the artefacts, a virtual X
# server, the programs started under it (all ended by the trap, whatever way the script ends),
# polling with deadlines, the programs' windows, menus opened by their mnemonics, screenshots and
# the text read off them.
#
#   e2e_begin SCRATCH SIZE TOOL...  a fresh SCRATCH (home/ and artefacts/), checks the tools, starts
#                                   Xvfb with a screen of SIZE; exits 77 when Xvfb is missing
#   start_telvane NAME ARGS...      telvane --debug ARGS as the program NAME (its output in NAME.log)
#                                   in the folder CWD when set
#   wait_until SECONDS CMD...       polls CMD until it succeeds; fails after SECONDS
#   window_of NAME PATTERN          the visible window of NAME whose title matches PATTERN, waited for
#   wait_ready NAME                 the main window with its store browser, once the splash is gone
#   focus WIN                       gives WIN the keyboard
#   menu NAME WIN KEY TITLE ITEM    opens a menu of WIN with Alt+KEY, waits for it, presses ITEM
#   shot FILE [WIN]                 a screenshot (of WIN only when given) into artefacts/FILE.png
#   readable PNG WORDS...           whether each of WORDS is read off the picture
#   expect_text PNG WORDS...        fails unless each of WORDS is read off the picture
set -u
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

declare -A E2E_PID=()
E2E_ORDER=()
XVFB=
E2E_WATCHDOG=
# A scenario that runs longer than this fails and cleans up, before the test driver's own time
# limit would end it without its trap.
E2E_SECONDS=${E2E_SECONDS:-105}

# Reports a failure with the programs' last output and a screenshot of the whole screen, and ends
# the script (from a command substitution too).
fail() {
  {
    echo "FAIL: $*"
    local name
    for name in "${E2E_ORDER[@]}"; do
      echo "--- output of $name"
      grep -v '^GetProps returns' "$SCRATCH/$name.log" | tail -n 30
    done
    [ -n "$XVFB" ] && import -window root "$ARTEFACTS/failure.png" 2>/dev/null &&
      echo "--- the screen: $ARTEFACTS/failure.png"
  } >&2
  [ "$BASHPID" != "$$" ] && kill -TERM $$
  exit 1
}

e2e_end() {
  local name pid
  [ -n "$E2E_WATCHDOG" ] && kill "$E2E_WATCHDOG" 2>/dev/null
  for name in "${E2E_ORDER[@]}"; do
    pid=${E2E_PID[$name]}
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  for name in "${E2E_ORDER[@]}"; do
    pid=${E2E_PID[$name]}
    [ -n "$pid" ] || continue
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  if [ -n "$XVFB" ]; then
    kill "$XVFB" 2>/dev/null
    wait "$XVFB" 2>/dev/null
  fi
}

e2e_begin() { # scratch size tool...
  SCRATCH=$1
  local size=$2 tool
  shift 2
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
  for tool in xdotool import convert "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)"; exit 1; }
  done
  rm -rf "$SCRATCH"
  ARTEFACTS=$SCRATCH/artefacts
  mkdir -p "$SCRATCH/home" "$ARTEFACTS"
  local h=$SCRATCH/home
  export HOME=$h XDG_CONFIG_HOME=$h/.config XDG_DATA_HOME=$h/.local/share XDG_STATE_HOME=$h/.local/state \
    XDG_RUNTIME_DIR=$h/run
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
  TELVANE=$(realpath "$TELVANE")
  [ -n "${ADMIN:-}" ] && ADMIN=$(realpath "$ADMIN")
  trap e2e_end EXIT
  trap 'exit 130' INT TERM
  trap 'fail "the scenario took longer than $E2E_SECONDS seconds"' USR1
  local main=$$
  (
    end=$((SECONDS + E2E_SECONDS))
    while [ $SECONDS -lt $end ]; do
      sleep 1
      kill -0 $main 2>/dev/null || exit 0
    done
    kill -USR1 $main
  ) &
  E2E_WATCHDOG=$!
  start_xvfb "$size"
}

# Runs in the folder CWD when it is set (the program's file dialogs open there).
start_telvane() { # name args...
  local name=$1
  shift
  (cd "${CWD:-.}" && exec "$TELVANE" --debug "$@" 2>"$SCRATCH/$name.log") &
  E2E_PID[$name]=$!
  E2E_ORDER+=("$name")
}

# Waits for a program to end by itself and gives its exit code.
wait_exit() { # name seconds
  local pid=${E2E_PID[$1]}
  wait_until "$2" sh -c "! kill -0 $pid 2>/dev/null" || fail "$1 did not end within $2 seconds"
  wait "$pid"
  local rc=$?
  E2E_PID[$1]=
  return $rc
}

wait_until() { # seconds cmd...
  local end=$((SECONDS + $1))
  shift
  while ! "$@" >/dev/null 2>&1; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

# The visible windows of a program, one "id title" a line.
windows_of() { # name
  local w
  for w in $(xdotool search --onlyvisible --pid "${E2E_PID[$1]}" 2>/dev/null); do
    echo "$w $(xdotool getwindowname "$w" 2>/dev/null)"
  done
}

find_window() { # name pattern
  windows_of "$1" | while read -r w title; do
    [[ $title =~ $2 ]] && { echo "$w"; break; }
  done | grep .
}

window_of() { # name pattern
  wait_until 30 find_window "$1" "$2" || fail "$1 shows no window titled /$2/ (it shows: $(windows_of "$1" | tr '\n' ';'))"
  find_window "$1" "$2"
}

# The main window once the store browser is open in it and the splash window has gone.
only_main_window() { # name
  local list
  list=$(windows_of "$1")
  [ "$(printf '%s\n' "$list" | grep -c .)" -eq 1 ] && [[ ${list#* } =~ ^Telvane\ -\  ]]
}
wait_ready() { # name
  wait_until 40 only_main_window "$1" || fail "$1 did not come up with its store browser (it shows: $(windows_of "$1" | tr '\n' ';'))"
  find_window "$1" '^Telvane - '
}

focus() { # win
  local i
  for i in $(seq 1 25); do
    xdotool windowfocus --sync "$1" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && { sleep 0.2; return 0; }
    sleep 0.2
  done
  fail "window $1 does not take the keyboard"
}

# Presses keys one by one, a little apart, as a person would (a slow machine keeps up).
keys() { # key...
  local k
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.15
  done
}

type_text() { # text
  xdotool type --delay 30 "$1"
  sleep 0.2
}

# The program traces each menu that opens; waiting for the line keeps the keys in step.
menus_opened() { # name title
  grep -cF "Menu opened: $2" "$SCRATCH/$1.log"
}
more_menus_opened() { # name title count
  [ "$(menus_opened "$1" "$2")" -gt "$3" ]
}
menu() { # name win key title item
  local before
  local try
  before=$(menus_opened "$1" "$4")
  focus "$2"
  # A window that has just been given the keyboard may not have heard of it yet: the key is
  # pressed again when the menu does not open.
  for try in 1 2 3; do
    xdotool key "alt+$3"
    wait_until 8 more_menus_opened "$1" "$4" "$before" && break
    [ $try -eq 3 ] && fail "Alt+$3 did not open the menu $4 of $1"
  done
  sleep 0.2
  xdotool key "$5"
  sleep 0.2
}

shot() { # file [win]
  local out=$ARTEFACTS/$1.png
  sleep 0.5
  if [ $# -ge 2 ]; then
    eval "$(xdotool getwindowgeometry --shell "$2")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out" || fail "no screenshot $out"
  else
    import -window root "$out" || fail "no screenshot $out"
  fi
  echo "$out"
}

# Text read off a picture, enlarged, in one of several ways: black and white; the red channel turned
# negative (light text on the blue of a selection then reads as dark text on a light ground), with
# and without a threshold; grey turned negative. Each way misreads some words that another reads.
ocr_pass() { # png n
  local t=$1.ocr.png
  case $2 in
  1) convert "$1" -resize 400% -colorspace Gray -threshold 60% "$t" ;;
  2) convert "$1" -channel R -separate -negate -resize 400% -threshold 40% "$t" ;;
  3) convert "$1" -channel R -separate -negate -resize 300% "$t" ;;
  4) convert "$1" -colorspace Gray -negate -resize 300% "$t" ;;
  *) return 1 ;;
  esac
  OMP_THREAD_LIMIT=1 tesseract "$t" - --psm 11 2>/dev/null | tr -s ' \n' ' '
  rm -f "$t"
}
# Reads the picture pass after pass until each of WORDS has been read, in any letter case (the OCR
# reads capitals of small bold labels either way); what was read is kept beside the picture as
# PNG.txt, what was not in OCR_MISSING.
readable() { # png words...
  local png=$1 text= word n
  shift
  for n in 1 2 3 4; do
    text+=" $(ocr_pass "$png" $n)"
    OCR_MISSING=
    for word in "$@"; do
      [[ ${text,,} == *"${word,,}"* ]] || OCR_MISSING+=" '$word'"
    done
    [ -z "$OCR_MISSING" ] && break
  done
  printf '%s\n' "$text" >"$png.txt"
  [ -z "$OCR_MISSING" ]
}
expect_text() { # png words...
  readable "$@" || fail "not to be read on $1:$OCR_MISSING (read: $(cat "$1.txt"))"
}

# Pixels of the selection colour (the commonest colour of the picture that is not a grey) in a
# picture of a list with a selected row: text drawn in bold on the row covers more of it.
selection_pixels() { # png
  local colour
  colour=$(convert "$1" -format %c histogram:info:- | sort -rn |
    awk -F'[(),]' '!($2 == $3 && $3 == $4) { print $2 "," $3 "," $4; exit }')
  [ -n "$colour" ] || { echo 0; return; }
  convert "$1" -fill black +opaque "rgb($colour)" -fill white -opaque "rgb($colour)" \
    -format '%[fx:round(mean*w*h)]\n' info:
}

# Whether the listing of a folder, as telvane-admin gives it in json, holds TEXT (a line such as
# "subject": "Hello").
folder_has() { # profile folder text
  "$ADMIN" list --profile "$1" --folder "$2" --format json 2>/dev/null | grep -qF -- "$3"
}

# Places a window at x,y with the size w x h (there is no window manager to do it).
place() { # win x y w h
  xdotool windowmove "$1" "$2" "$3" windowsize "$1" "$4" "$5"
  sleep 0.3
}

# A part of a window's screenshot: the rectangle given in hundredths of its width and height.
crop_part() { # png out left top width height
  local w h
  read -r w h < <(identify -format '%w %h' "$1")
  convert "$1" -crop "$((w * $5 / 100))x$((h * $6 / 100))+$((w * $3 / 100))+$((h * $4 / 100))" +repage "$2"
}

# Selects the Inbox in the tree of a store browser that shows the top of the store: Down until the
# caption names it.
select_inbox() { # name win
  local i
  focus "$2"
  for i in 1 2 3 4; do
    find_window "$1" '^Telvane - Inbox$' >/dev/null && return 0
    xdotool key Down
    wait_until 3 find_window "$1" '^Telvane - (Inbox|Deleted Mail)$'
  done
  wait_until 10 find_window "$1" '^Telvane - Inbox$' || fail "the browser of $1 does not show the Inbox"
}

# Opens the message with SUBJECT, the first row of the list: F6 moves from the tree to the list,
# Enter opens the row with the focus.
open_first_message() { # name win subject
  local i
  for i in 1 2 3; do
    focus "$2"
    xdotool key F6
    sleep 0.3
    xdotool key Return
    wait_until 10 find_window "$1" "^Telvane - $3\$" && return 0
    find_window "$1" '^Read Receipt$' >/dev/null && return 0
  done
  fail "$1 did not open the message '$3'"
}
