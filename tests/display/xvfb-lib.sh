# Shared by the display tests (sourced): counting results, a virtual X server of our
# own, starting dozar with a time limit, waiting for it, looking at the screen.
# Sets: build dozar tmp pids; the caller has checked its own tools.

passed=0
failed=0
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

# xvfb_lib_init BUILD_DIR NAME: the build folder's dozar, a scratch folder, cleanup.
xvfb_lib_init() {
  build=$(cd "$1" 2>/dev/null && pwd) || { echo "FAIL: no build folder $1"; exit 1; }
  dozar=$build/dozar
  [ -x "$dozar" ] || { fail "$dozar is not built"; finish; }
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/dozar-$2.XXXXXX")
  pids=()
  xvfb_pid=""
  trap xvfb_lib_cleanup EXIT
  trap 'exit 130' INT TERM
}

xvfb_lib_cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}

# Whether the X server on display number $2 is process $1 (it writes its pid in its
# lock file).
server_is_ours() {
  local owner
  owner=$({ tr -d ' \n' <"/tmp/.X$2-lock"; } 2>/dev/null)
  [ "$owner" = "$1" ]
}

# Starts Xvfb on the first free display number (with any further Xvfb arguments given)
# and exports DISPLAY; skips the whole test (exit 0) when Xvfb is missing, fails it
# when Xvfb cannot start.
start_xvfb() {
  command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed (tools/install-deps installs it)"; exit 0; }
  local n display=""
  for n in $(seq 97 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp -noreset "$@" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      # Another test may have taken the number a moment before: the server that answers
      # must be ours (its pid in the lock file).
      kill -0 "$xvfb_pid" 2>/dev/null || break
      if server_is_ours "$xvfb_pid" "$n" && DISPLAY=":$n" xwd -root -silent >/dev/null 2>&1; then
        display=":$n"
        break
      fi
      sleep 0.1
    done
    [ -n "$display" ] && break
    kill -TERM "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  if [ -z "$display" ]; then
    fail "Xvfb could not start on any of :97 to :140 ($(tail -n 1 "$tmp/xvfb.log" 2>/dev/null))"
    finish
  fi
  export DISPLAY=$display
  unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW
  echo "display $DISPLAY"
}

# start_dozar LOG FOLDER ARGS...: dozar in FOLDER with a time limit; sets $pid.
start_dozar_in() {
  local log=$1 folder=$2
  shift 2
  (cd "$folder" && exec timeout -s KILL 300 "$dozar" "$@") >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
}

# Waits up to $2 seconds for process $1; sets $rc (or "running").
wait_exit() {
  local p=$1 limit=$2 i
  rc=running
  for i in $(seq $((limit * 10))); do
    if ! kill -0 "$p" 2>/dev/null; then
      wait "$p"
      rc=$?
      return
    fi
    sleep 0.1
  done
}

# Number of distinct colours in a screenshot (xwd arguments), saved as $1.
colours() {
  local png=$1
  shift
  xwd -silent "$@" 2>/dev/null | convert xwd:- "png:$png" 2>/dev/null || { echo 0; return; }
  convert "$png" -format '%k' info: 2>/dev/null || echo 0
}
