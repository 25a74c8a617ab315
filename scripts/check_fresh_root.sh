#!/usr/bin/env bash
# Proves the README's two commands on a fresh Debian 12: a minbase root made
# by mmdebstrap, a clean copy of this checkout in it, and then, in that root,
# typed by root:
#   bash scripts/run.sh    must show the Welcome window on a virtual display
#                          and end with status 0 on Ctrl+Q;
#   bash scripts/test.sh   must pass, without building the program's library
#                          again,
# and a second setup and build of both must find nothing to do. With
# --test-first the two commands run the other way round.
#
# Then a desktop's user, in a second fresh root given what a desktop has
# before that user comes: sudo, the user allowed to use it, and the user's own
# sound server (PulseAudio with a null sink) at /run/user/UID. Typed by the
# user in a checkout of their own, with the packages still missing,
#   bash scripts/run.sh        must install them through sudo and show the
#                              Welcome window;
#   sudo bash scripts/run.sh   must show it again;
# and each time the program must run as the user, "Begin"'s click must reach
# the user's sound server (a recording of its sink is not silent), Ctrl+Q
# must end it with status 0, and nothing in the checkout may be root's.
#
# Run as root. It installs on this machine what it needs itself (mmdebstrap,
# Xvfb, xdotool) where missing, and never removes a package. Each command
# runs in a mount and PID namespace of its own, so nothing stays mounted or
# running after it. Where Debian's archive cannot be reached it says so in
# one line and exits 0; any other failure exits non-zero.
#
# The minbase tarball is kept in $TICKMOOR_FRESH_ROOT_CACHE (default
# /var/cache/tickmoor-fresh-root) and made again once a week; the packages the
# roots download are kept there too, for the next root.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${TICKMOOR_FRESH_ROOT_CACHE:-/var/cache/tickmoor-fresh-root}
logs=$repo/build-fresh-root
window_limit=${TICKMOOR_FRESH_ROOT_WINDOW_LIMIT:-900}  # s from run.sh to the window
suite=bookworm
user=teacher
begin=$SECONDS

test_first=false
case "${1:-}" in
  "") ;;
  --test-first) test_first=true ;;
  *) echo "usage: $0 [--test-first]" >&2; exit 2 ;;
esac

say() { echo "fresh-root: $*"; }
fail() { echo "fresh-root: FAILED: $*" >&2; exit 1; }
elapsed() { echo $((SECONDS - $1)); }

[[ $(id -u) == 0 ]] || fail "needs root (it makes a root file system and chroots into it)"
mkdir -p "$logs"

# The archive first: without it neither the root nor the setup inside can be
# had. The first release file the host's apt would fetch is asked for.
uri=$(apt-get update --print-uris -q 2>/dev/null | awk -F"'" '/InRelease/ { print $2; exit }')
if [[ -z "$uri" ]] || ! timeout 60 /usr/lib/apt/apt-helper -q download-file "$uri" "$logs/probe.InRelease" >/dev/null 2>&1; then
  say "skipped: Debian's package archive cannot be reached from this machine"
  exit 0
fi
rm -f "$logs/probe.InRelease"

bash "$repo/scripts/install_missing.sh" mmdebstrap xvfb xdotool

work="" xvfb_pid="" ns_pid=""
cleanup() {
  [[ -z "$ns_pid" ]] || kill -KILL "$ns_pid" 2>/dev/null || true
  [[ -z "$xvfb_pid" ]] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  # The roots' mounts lived only in the namespaces, which are gone with
  # their processes; the folder holds plain files again.
  [[ -z "$work" ]] || rm -rf --one-file-system "$work"
}
trap cleanup EXIT

# A minbase root, from the cache while it is less than a week old.
tarball=$cache/$suite-minbase.tar
archives=$cache/archives
mkdir -p "$cache" "$archives/partial"
if [[ -z "$(find "$tarball" -mtime -7 2>/dev/null)" ]]; then
  say "making a $suite minbase root with mmdebstrap"
  rm -rf "$archives"
  mkdir -p "$archives/partial"
  mmdebstrap --variant=minbase --format=tar --quiet "$suite" "$tarball.partial" >"$logs/mmdebstrap.log" 2>&1 ||
    { tail -20 "$logs/mmdebstrap.log" >&2; fail "mmdebstrap could not make the root"; }
  mv "$tarball.partial" "$tarball"
fi
work=$(mktemp -d /var/tmp/tickmoor-fresh-root.XXXXXX)

# Makes a fresh root in the folder named; sets root.
make_root() {
  root=$work/$1
  mkdir "$root"
  tar -xf "$tarball" -C "$root"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
}

# A clean copy of the checkout in the folder named: what git tracks or would
# track, as it is in the working tree, without any build folder.
copy_checkout() {
  mkdir -p "$1"
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [[ -e "$f" ]] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$1"
}

# A virtual display of its own; its socket is bound into the roots.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$logs/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -S /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
[[ -S /tmp/.X11-unix/X$display ]] || fail "Xvfb did not start (see $logs/xvfb.log)"
export DISPLAY=:$display

# Runs a command as root in the current root, from its folder /root/tickmoor
# where that exists, in the background, in new mount and PID namespaces:
# /proc, /dev, the X socket and the package cache are mounted there only, and
# everything it starts ends with it. Sets ns_pid.
in_root() {
  local log=$1 command=$2
  unshare --mount --pid --fork --kill-child --propagation private bash -c '
    set -e
    root=$1
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    mount --bind "$2" "$root/var/cache/apt/archives"
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      DISPLAY="$3" bash -c "cd /root/tickmoor 2>/dev/null || cd /; $4"
  ' in-root "$root" "$archives" "$DISPLAY" "$command" >"$log" 2>&1 &
  ns_pid=$!
}

# Waits up to LIMIT seconds for the namespace's command to end; sets status
# (124 when it had to be ended).
finish() {
  local limit=$1 begun=$SECONDS
  while kill -0 "$ns_pid" 2>/dev/null && (($(elapsed "$begun") < limit)); do sleep 0.2; done
  kill -0 "$ns_pid" 2>/dev/null && kill -KILL "$ns_pid" 2>/dev/null
  status=0
  wait "$ns_pid" || status=$?
  ns_pid=""
  if ((status == 137)); then status=124; fi
}

show_log() { echo "--- last lines of $1" >&2; tail -40 "$1" >&2; }

# Waits for the window titled TITLE while the namespace's command, logged to
# LOG, runs; sets window and to_window (seconds since START).
wait_for_window() {
  local title=$1 log=$2 start=$3
  window=""
  while :; do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    if ! kill -0 "$ns_pid" 2>/dev/null; then
      finish 0
      show_log "$log"
      fail "the command ended with status $status before the window \"$title\" came"
    fi
    if (($(elapsed "$start") > window_limit)); then
      show_log "$log"
      fail "no window \"$title\" within ${window_limit}s"
    fi
    sleep 1
  done
  to_window=$(elapsed "$start")
}

# Ctrl+Q in WINDOW must end the namespace's command, logged to LOG, with
# status 0.
quit_with_ctrl_q() {
  xdotool windowfocus --sync "$1"
  xdotool key --clearmodifiers ctrl+q
  finish 30
  ((status == 0)) || { show_log "$2"; fail "the program ended with status $status on Ctrl+Q (124: not within 30 s)"; }
}

# run.sh: the Welcome window must come, and Ctrl+Q must end it with status 0.
# Sets to_window.
check_run() {
  say "bash scripts/run.sh"
  in_root "$logs/run.log" "bash scripts/run.sh"
  wait_for_window 'Welcome!' "$logs/run.log" "$SECONDS"
  say "the Welcome window came ${to_window}s after run.sh started"
  quit_with_ctrl_q "$window" "$logs/run.log"
}

# test.sh: the whole suite must pass. Sets test_time.
check_test() {
  local start=$SECONDS
  say "bash scripts/test.sh"
  in_root "$logs/test.log" "bash scripts/test.sh"
  finish 1800
  test_time=$(elapsed "$start")
  ((status == 0)) || { show_log "$logs/test.log"; fail "test.sh ended with status $status (124: not within 30 min)"; }
  grep -E '^[0-9]+% tests passed' "$logs/test.log" | sed 's/^/fresh-root: /'
  say "test.sh passed in ${test_time}s"
}

# What the second command builds of the program's library must be nothing:
# the first one built it already.
check_reused() {
  if grep -q 'Building CXX object src/' "$logs/$1.log"; then
    fail "$1.sh built the program's library again instead of reusing what the first command built"
  fi
}

make_root root
copy_checkout "$root/root/tickmoor"
if $test_first; then
  check_test
  check_run
  check_reused run
else
  check_run
  check_test
  check_reused test
fi
root_window=$to_window

# Run again, neither redoes work that is up to date.
in_root "$logs/again.log" "bash scripts/setup.sh --tests && bash scripts/build.sh build -DBUILD_TESTING=ON && bash scripts/setup.sh && bash scripts/build.sh build --target Tickmoor"
finish 600
((status == 0)) || { show_log "$logs/again.log"; fail "a second setup and build failed"; }
if grep -qE '^Installing:|^-- Configuring' "$logs/again.log" || [[ $(grep -c 'ninja: no work to do' "$logs/again.log") != 2 ]]; then
  show_log "$logs/again.log"
  fail "a second setup and build did work that was up to date"
fi
say "typed by root: passed in $(elapsed "$begin")s: the Welcome window ${root_window}s after run.sh, test.sh ${test_time}s"

# ---- A desktop's user ------------------------------------------------------

desktop_begin=$SECONDS
make_root desktop
say "a desktop: sudo, the user $user allowed to use it, their own sound server"
in_root "$logs/desktop.log" "
  set -e
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends sudo pulseaudio pulseaudio-utils
  useradd --create-home --shell /bin/bash $user
  echo '$user ALL=(ALL:ALL) NOPASSWD: ALL' >/etc/sudoers.d/$user
  chmod 440 /etc/sudoers.d/$user
  install -d -o $user -g $user -m 700 /run/user/\$(id -u $user)"
finish 600
((status == 0)) || { show_log "$logs/desktop.log"; fail "the desktop could not be set up"; }
uid=$(awk -F: -v u="$user" '$1 == u { print $3 }' "$root/etc/passwd")
gid=$(awk -F: -v u="$user" '$1 == u { print $4 }' "$root/etc/passwd")
checkout=/home/$user/tickmoor
copy_checkout "$root$checkout"
chown -R "$uid:$gid" "$root$checkout"

# Runs "$@" as the user, in their session: their own sound server, its null
# sink recorded to /tmp/sink.raw, and their checkout. A session of a desktop
# has these before anything is typed.
cat >"$root/usr/local/sbin/desktop-session" <<EOF
#!/bin/bash
set -u
as_user() {
  setpriv --reuid=$uid --regid=$gid --init-groups -- env -i HOME=/home/$user USER=$user LOGNAME=$user \\
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 TERM=dumb DISPLAY="\$DISPLAY" XDG_RUNTIME_DIR=/run/user/$uid "\$@"
}
# A login starts from an empty runtime folder.
find /run/user/$uid -mindepth 1 -delete
DISPLAY= as_user pulseaudio --daemonize=no --exit-idle-time=-1 --realtime=no --high-priority=no --log-target=stderr \\
  -n -L module-native-protocol-unix -L 'module-null-sink sink_name=desk rate=44100 channels=1 format=s16le norewinds=1' \\
  2>/tmp/pulseaudio.log &
for _ in \$(seq 100); do as_user pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! as_user pactl info >/dev/null; then
  cat /tmp/pulseaudio.log
  echo "desktop-session: the user's sound server did not start"
  exit 3
fi
# Without rewinds in the sink and with a short latency here, the monitor
# gives every sample that was played.
as_user parec --latency-msec=10 -d desk.monitor --raw --format=s16le --channels=1 --rate=44100 >/tmp/sink.raw &
# The server takes a while to settle after it first answers; on a desktop it
# has been up since the login. A sound asked for meanwhile would be dropped
# as late.
for _ in \$(seq 100); do [[ -s /tmp/sink.raw ]] && break; sleep 0.1; done
cd $checkout
as_user "\$@"
status=\$?
sleep 1  # the recording's last samples
exit \$status
EOF
chmod 755 "$root/usr/local/sbin/desktop-session"

# The user id of the program running in the current root.
program_uid() {
  local proc
  for proc in /proc/[0-9]*; do
    [[ "$(cat "$proc/comm" 2>/dev/null)" == Tickmoor && "$(readlink "$proc/root")" == "$root" ]] || continue
    stat -c %u "$proc"
    return
  done
}

# The largest sample, in absolute value, of a recording of 16-bit samples.
peak() {
  od -An -v -t d2 -w2 "$1" | awk '{ a = $1 < 0 ? -$1 : $1; if (a > m) m = a } END { print m + 0 }'
}

# One command typed by the user: the Welcome window must come, the program run
# as the user, "Begin" lead to the selection window with its click heard on
# the user's server, Ctrl+Q end it with status 0, and nothing in the
# checkout be root's. Sets welcome_after (seconds from the command to the
# Welcome window).
check_desktop_run() {
  local name=$1 command=$2 log=$logs/desktop-$1.log
  say "typed by $user: $command"
  rm -f "$root/tmp/sink.raw"
  in_root "$log" "desktop-session $command"
  wait_for_window 'Welcome!' "$log" "$SECONDS"
  welcome_after=$to_window
  say "the Welcome window came ${welcome_after}s after $command started"
  local runs_as
  runs_as=$(program_uid)
  [[ "$runs_as" == "$uid" ]] || { show_log "$log"; fail "$command: the program runs as user id '$runs_as', not as $user ($uid)"; }
  local height
  height=$(xdotool getwindowgeometry --shell "$window" | awk -F= '$1 == "HEIGHT" { print $2 }')
  # "Begin" is at (129, 145), 289 x 26, in a content of 637 x 185 under
  # the menu bar.
  xdotool mousemove --window "$window" 273 $((158 + height - 185)) click 1
  wait_for_window 'Exercise Selection' "$log" "$SECONDS"
  sleep 1
  quit_with_ctrl_q "$window" "$log"
  local loudest
  loudest=$(peak "$root/tmp/sink.raw")
  ((loudest > 1000)) || fail "$command: Begin's click did not reach $user's sound server (the loudest sample of its sink: $loudest)"
  say "the click reached $user's sound server: loudest sample $loudest of 32767"
  local roots
  roots=$(find "$root$checkout" -uid 0 | head -5)
  [[ -z "$roots" ]] || fail "$command left files of root's in $user's checkout: $roots"
}

check_desktop_run plain "bash scripts/run.sh"
grep -q 'Installing them needs root: asking sudo.' "$logs/desktop-plain.log" ||
  { show_log "$logs/desktop-plain.log"; fail "run.sh typed by $user did not install through sudo"; }
installed=$(awk '/^Installing: / { sub(/^Installing: /, ""); print; exit }' "$logs/desktop-plain.log")
say "installed through sudo: $installed"
plain_window=$welcome_after
check_desktop_run sudo "sudo bash scripts/run.sh"
say "typed by $user: passed in $(elapsed "$desktop_begin")s: the Welcome window ${plain_window}s after bash scripts/run.sh, ${welcome_after}s after sudo bash scripts/run.sh"
say "passed in $(elapsed "$begin")s"
