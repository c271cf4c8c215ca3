#!/bin/bash
# Installs the built tree into a fresh prefix and uses it as a user would: both programs run from
# the prefix, both manual pages render without warnings and still name every option the programs'
# --help texts offer, the desktop entry names an installed program and icon, the icons have the
# sizes their folders say, and every link of the installed guide leads to an installed file.
# Usage: install_tree.sh BUILD_DIR. Exits 77 (skipped) only when man is missing.
set -u
BUILD=$1
command -v man >/dev/null || { echo "man is not installed: skipped"; exit 77; }

PREFIX=$(mktemp -d "${TMPDIR:-/tmp}/telvane-install.XXXXXX") || exit 1
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

OUT=$(cmake --install "$BUILD" --prefix "$PREFIX" 2>&1) || fail "cmake --install: $OUT"

BIN=$PREFIX/bin
VERSION=$("$BIN/telvane" --version) || fail "telvane --version exits $?"
[[ $VERSION == "Telvane Version "* ]] || fail "telvane --version says '$VERSION'"
ADMIN_HELP=$("$BIN/telvane-admin" --help) || fail "telvane-admin --help exits $?"
[[ $ADMIN_HELP == "Usage: telvane-admin "* ]] || fail "telvane-admin --help says '$ADMIN_HELP'"
TELVANE_HELP=$("$BIN/telvane" --help) || fail "telvane --help exits $?"

# The pages as a reader sees them, in plain ASCII and wide enough that no option is broken.
render() { # page
  local page=$PREFIX/share/man/man1/$1.1 text
  [ -f "$page" ] || fail "$1(1) is not installed"
  text=$(LC_ALL=C MANWIDTH=200 man --warnings -l "$page" 2>"$PREFIX/man.err") || fail "man -l $1.1 exits $?"
  [ -s "$PREFIX/man.err" ] && fail "man -l $1.1 warns: $(cat "$PREFIX/man.err")"
  [[ $text == *"$1 - "* ]] || fail "$1(1) has no NAME line"
  printf '%s\n' "$text"
}
TELVANE_PAGE=$(render telvane) || exit 1
ADMIN_PAGE=$(render telvane-admin) || exit 1

# Every option a --help text lists (an indented "--word" at the start of its line) is in the page.
options_of() { grep -oE '^ +--[a-z-]+' | tr -d ' ' | sort -u; }
for opt in $(printf '%s\n' "$TELVANE_HELP" | options_of); do
  grep -qF -- "$opt" <<<"$TELVANE_PAGE" || fail "telvane(1) does not mention $opt"
done
COMMANDS=$(printf '%s\n' "$ADMIN_HELP" | sed -n '/^Commands:/,/^$/p' | grep -oE '^  [a-z-]+( [a-z-]+)?  ' |
  sed 's/ *$//; s/^ *//')
[ -n "$COMMANDS" ] || fail "no commands found in telvane-admin --help"
while read -r cmd; do
  grep -qF -- "$cmd" <<<"$ADMIN_PAGE" || fail "telvane-admin(1) does not describe '$cmd'"
  # shellcheck disable=SC2086
  HELP=$("$BIN/telvane-admin" $cmd --help) || fail "telvane-admin $cmd --help exits $?"
  for opt in $(printf '%s\n' "$HELP" | options_of); do
    [ "$opt" = "--help" ] && continue
    grep -qF -- "$opt" <<<"$ADMIN_PAGE" || fail "telvane-admin(1) does not mention $opt of '$cmd'"
  done
done <<<"$COMMANDS"

# The desktop entry starts an installed program and shows an installed icon.
DESKTOP=$PREFIX/share/applications/telvane.desktop
[ -f "$DESKTOP" ] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then
  V=$(desktop-file-validate "$DESKTOP" 2>&1) || fail "desktop entry: $V"
fi
EXEC=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$DESKTOP")
[ -x "$BIN/$EXEC" ] || fail "the desktop entry starts '$EXEC', which is not installed"
ICON=$(sed -n 's/^Icon=//p' "$DESKTOP")
SIZES=0
for dir in "$PREFIX"/share/icons/hicolor/*x*/apps; do
  size=$(basename "$(dirname "$dir")")
  file=$dir/$ICON.png
  [ -f "$file" ] || fail "no $size icon named $ICON"
  actual=$(identify -format '%wx%h' "$file" 2>&1) || fail "$file is not an image: $actual"
  [ "$actual" = "$size" ] || fail "the icon in $size is $actual"
  SIZES=$((SIZES + 1))
done
[ $SIZES -ge 4 ] || fail "only $SIZES icon sizes installed"

# The guide: its pages are there and every local link of every page resolves.
GUIDE=$PREFIX/share/telvane/guide
# The help window opens these two pages by name (Help > Index and F1, Help > Using Help), at the
# same place relative to the program installed and in the build tree.
for page in index.html using-help.html; do
  [ -f "$GUIDE/$page" ] || fail "the guide's page $page is not installed"
  [ -f "$BUILD/share/telvane/guide/$page" ] || fail "the guide's page $page is not in the build tree"
done
for page in "$GUIDE"/*.html; do
  for link in $(grep -oE '(href|src)="[^"]*"' "$page" | sed -E 's/^[a-z]+="//; s/"$//'); do
    case $link in *:*) fail "$(basename "$page") links outside the guide: $link" ;; esac
    target=${link%%#*}
    [ -z "$target" ] && continue
    [ -f "$GUIDE/$target" ] || fail "$(basename "$page") links to missing $link"
  done
done
echo "PASS"
