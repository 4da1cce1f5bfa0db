# The start of the window scripts: sourced first, with the script's own
# arguments (<build folder> <source folder> [inner]). Outside the X server it
# checks the tools and the programs the script needs, then runs the script
# again under its own Xvfb with a time limit; inside, it returns.
#
#   kal_xvfb <seconds> <tools…> -- <programs of the build folder…>

fail() { echo "FAIL: $*" >&2; exit 1; }

kal_xvfb() {
  local seconds=$1 tool program
  shift
  [ "${kal_phase:-}" != inner ] || return 0
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    tool=$1
    shift
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
  done
  [ $# -eq 0 ] || shift
  for program in "$@"; do
    [ -x "$build/$program" ] || fail "$build/$program was not built (is libsdl2-dev installed?)"
  done
  exec timeout -k 10 "$seconds" xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    bash "$kal_script" "$build" "$src" inner
}

kal_script=$0
kal_phase=${3:-}
