#!/usr/bin/env bash
# Checks what setup.sh would install on different machines, typed by root or
# by an ordinary user, with dpkg-query, apt-get, id and sudo faked on PATH: no
# package is looked at or touched, and it runs as any user. CTest runs it.
set -euo pipefail
setup="$(cd "$(dirname "$0")" && pwd)/setup.sh"
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir "$fake/bin" "$fake/tools" "$fake/sudo"

# The scripts see the fakes and these tools, nothing else: a sudo on this
# machine cannot stand in for an absent one.
for tool in bash awk cat dirname grep mktemp rm; do
  ln -s "$(command -v "$tool")" "$fake/tools/$tool"
done

# Installed: the packages listed in $fake/installed.
cat >"$fake/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
if grep -qxF -- "${!#}" "$FAKE/installed"; then printf 'install ok installed'; exit 0; fi
echo "dpkg-query: no packages found matching ${!#}" >&2
exit 1
EOF
# Every call is logged after the user id it ran as; a simulation lists each
# package as installed, each "NAME OLD NEW" line of $fake/upgrades as an
# upgrade and each one in $fake/removes as removed, and fails if
# $fake/unsolvable exists.
cat >"$fake/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "$FAKE_UID $*" >>"$FAKE/calls"
if [[ "$1" != -s ]]; then echo "(apt-get $1)"; exit 0; fi
if [[ -e "$FAKE/unsolvable" ]]; then
  echo "E: Unable to correct problems, you have held broken packages."
  exit 100
fi
for arg in "${@:3}"; do [[ "$arg" == -* ]] || echo "Inst $arg (1.0 Debian:12.0/stable [amd64])"; done
while read -r p old new; do echo "Inst $p [$old] ($new Debian:12.0/stable [amd64])"; done <"$FAKE/upgrades"
while read -r p; do echo "Remv $p [1.0]"; done <"$FAKE/removes"
EOF
cat >"$fake/bin/id" <<'EOF'
#!/usr/bin/env bash
[[ "$1" == -u ]] && echo "$FAKE_UID"
EOF
# sudo as $FAKE_SUDO says: "allow" runs the command as root, "refuse" says no
# as sudo does (a user not allowed, or a wrong password); "absent" has none.
cat >"$fake/sudo/sudo" <<'EOF'
#!/usr/bin/env bash
echo "$FAKE_UID sudo" >>"$FAKE/calls"
if [[ "$FAKE_SUDO" == refuse ]]; then
  echo "Sorry, user teacher may not run sudo on this machine." >&2
  exit 1
fi
[[ "$1" == -- ]] && shift
FAKE_UID=0 exec "$@"
EOF
chmod +x "$fake/bin/"* "$fake/sudo/sudo"

passed=0 failed=0
check() {  # description, then a command that must succeed
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
    echo "  setup exited $status; calls (user id first):" >&2
    sed 's/^/    /' "$fake/calls" >&2
    sed 's/^/  | /' "$fake/out" >&2
  fi
}

# Runs setup.sh with the given installed packages (a space-separated list)
# and removals, and the given arguments; typed by root, or by an ordinary user
# where $as is "user", with sudo as $sudo says. Sets status, installs (what
# the real install, not the simulation, was asked for) and installer (the
# user id that install ran as).
status=0 installs="" installer="" as=root sudo=absent
run() {
  local have=$1 removes=$2 uid=0 path=$fake/bin:$fake/tools
  shift 2
  tr ' ' '\n' <<<"$have" >"$fake/installed"
  tr ' ' '\n' <<<"$removes" | sed '/^$/d' >"$fake/removes"
  : >"$fake/calls"
  [[ -e "$fake/upgrades" ]] || : >"$fake/upgrades"
  [[ "$as" == root ]] || uid=1000
  [[ "$sudo" == absent ]] || path=$path:$fake/sudo
  status=0
  FAKE=$fake FAKE_UID=$uid FAKE_SUDO=$sudo PATH=$path bash "$setup" "$@" >"$fake/out" 2>&1 || status=$?
  installs=$(awk '$2 == "install" { for (i = 3; i <= NF; ++i) if ($i !~ /^-/) print $i }' "$fake/calls" | sort | tr '\n' ' ')
  installer=$(awk '$2 == "install" { print $1 }' "$fake/calls")
}
has() { [[ " $installs " == *" $1 "* ]]; }
lacks() { ! has "$1"; }
said() { grep -qF -- "$1" "$fake/out"; }
no_apt() { ! grep -qv ' sudo$' "$fake/calls"; }
no_sudo() { ! grep -q ' sudo$' "$fake/calls"; }
no_install() { [[ -z "$installs" ]]; }
is() { [[ "$1" == "$2" ]]; }
servers=(pulseaudio pipewire pipewire-pulse wireplumber)

# What building and running needs, as a bare machine gets it.
run "" ""
build=$installs
check "run.sh's setup exits 0" is "$status" 0
check "run.sh's setup installs the compiler" has g++
check "run.sh's setup installs Qt's multimedia module" has qt6-multimedia-dev
check "run.sh's setup installs libcups's headers" has libcups2-dev
for p in "${servers[@]}" pulseaudio-utils googletest; do
  check "run.sh's setup leaves out $p" lacks "$p"
done

run "$build" ""
check "nothing missing: exits 0" is "$status" 0
check "nothing missing: apt is not run at all" no_apt

run "$build pulseaudio" "" --tests
check "tests: installs googletest" has googletest
check "tests: installs parec's package" has pulseaudio-utils
check "tests: installs clang's sanitizer runtime" has libclang-rt-14-dev
check "tests: installs only what is missing" lacks g++
for p in "${servers[@]}"; do
  check "tests with pulseaudio there: no $p" lacks "$p"
done

run "$build pipewire pipewire-pulse" "" --tests
check "tests with PipeWire's PulseAudio service: adds its session manager" has wireplumber
check "tests with PipeWire's PulseAudio service: no pulseaudio" lacks pulseaudio

run "$build pipewire pipewire-pulse wireplumber" "" --tests
check "tests on a PipeWire desktop: no pulseaudio" lacks pulseaudio

run "$build pipewire" "" --tests
check "tests with bare PipeWire: its PulseAudio service" has pipewire-pulse
check "tests with bare PipeWire: its session manager" has wireplumber
check "tests with bare PipeWire: no pulseaudio" lacks pulseaudio

run "$build" "" --tests
check "tests with no sound server: pulseaudio" has pulseaudio
check "tests with no sound server: no PipeWire" lacks pipewire-pulse

run "" "pipewire-alsa pipewire-audio" --tests
check "a removal: exits non-zero" is "$((status != 0))" 1
check "a removal: nothing installed" no_install
check "a removal: the packages apt would remove are named" said "would make apt remove: pipewire-alsa pipewire-audio"
check "a removal: says nothing was installed" said "Nothing was installed or removed"

: >"$fake/unsolvable"
run "" "" --tests
rm "$fake/unsolvable"
check "apt cannot solve it: exits non-zero" is "$((status != 0))" 1
check "apt cannot solve it: nothing installed" no_install
check "apt cannot solve it: apt's reason is shown" said "held broken packages"

# A -dev package brings its library at its own version: named, then installed.
echo "libcups2 2.4.2-3+deb12u8 2.4.2-3+deb12u11" >"$fake/upgrades"
run "" ""
rm "$fake/upgrades"
check "an upgrade: installs" is "$status" 0
check "an upgrade: names the package and both versions" said "libcups2 2.4.2-3+deb12u8 -> 2.4.2-3+deb12u11"
named_before_install() {
  awk '/libcups2 2.4.2-3\+deb12u8 ->/ { u = NR } /^\(apt-get install\)$/ { i = NR } END { exit !(u && i && u < i) }' "$fake/out"
}
check "an upgrade: names it before installing" named_before_install

run "" "" --bogus
check "an unknown argument: exits 2" is "$status" 2
check "an unknown argument: apt is not run" no_apt

# Typed by an ordinary user: root is asked for through sudo, and only when
# something is missing.
as=user
for sudo in allow refuse absent; do
  run "$build" ""
  check "user, nothing missing, sudo $sudo: exits 0" is "$status" 0
  check "user, nothing missing, sudo $sudo: sudo is not asked" no_sudo
  check "user, nothing missing, sudo $sudo: apt is not run" no_apt
done

sudo=allow
run "" ""
check "user with sudo: exits 0" is "$status" 0
check "user with sudo: installs the compiler" has g++
check "user with sudo: the install runs as root" is "$installer" 0
check "user with sudo: says sudo is asked, and why" said "Installing them needs root: asking sudo."

run "" "pipewire-alsa pipewire-audio" --tests
check "user with sudo, a removal: exits non-zero" is "$((status != 0))" 1
check "user with sudo, a removal: nothing installed" no_install
check "user with sudo, a removal: the root side's reason" said "would make apt remove: pipewire-alsa pipewire-audio"
check "user with sudo, a removal: no word of sudo refusing" eval '! said "needs root ("'

for sudo in refuse absent; do
  run "" ""
  check "user, sudo $sudo: exits non-zero" is "$((status != 0))" 1
  check "user, sudo $sudo: apt is not run" no_apt
  check "user, sudo $sudo: says why" said "needs root (sudo $([[ $sudo == refuse ]] && echo did not allow it || echo is not installed))"
  check "user, sudo $sudo: names the root command" said "apt-get install --no-install-recommends cmake ninja-build g++"
  check "user, sudo $sudo: says nothing was built" said "Nothing was installed or built."
done
sudo=refuse
run "" ""
check "user, sudo refused: sudo's own word is shown" said "may not run sudo"

echo "setup.sh: $passed passed, $failed failed"
((failed == 0))
