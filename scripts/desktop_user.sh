# Sourced by run.sh and test.sh, after their install step.
#
# Typed through sudo (`sudo bash scripts/run.sh`), only the install is
# root's: what comes after it runs again as the user who typed it, in their
# session, so that the program is heard on their sound server, opens links
# as them and leaves the checkout theirs.

# continue_as_desktop_user SCRIPT [ARG...]
# As root under sudo for another user: runs SCRIPT with ARGs as that user
# and never returns. Otherwise (an ordinary user, or root on a machine of its
# own) returns, and the caller goes on as it is.
continue_as_desktop_user() {
  local user=${SUDO_USER:-} script=$1
  shift
  [[ "$(id -u)" == 0 && -n "$user" && "$user" != root ]] || return 0

  local entry uid gid home
  if ! entry=$(getent passwd "$user"); then
    echo "setup: sudo was typed by '$user', who has no account here; nothing was built." >&2
    exit 1
  fi
  IFS=: read -r _ _ uid gid _ home _ <<<"$entry"
  local as_user=(setpriv --reuid="$uid" --regid="$gid" --init-groups --)

  # Files of the checkout that an earlier run as root left there (a build
  # folder) go back to the user who owns the checkout.
  local checkout
  checkout=$(cd "$(dirname "$script")/.." && pwd)
  if [[ "$(stat -c %u "$checkout")" == "$uid" ]]; then
    find "$checkout" -xdev -uid 0 -exec chown -h "$uid:$gid" {} +
  fi
  if ! "${as_user[@]}" test -w "$checkout"; then
    cat >&2 <<EOT
setup: the build goes into $checkout, which $user cannot write to.
Clone the project as $user and type the command there: the build and the
program run as $user, never as root.
EOT
    exit 1
  fi

  # Their session: sudo keeps DISPLAY and XAUTHORITY, and drops the runtime
  # folder, where their sound server and session bus listen.
  local session=(HOME="$home" USER="$user" LOGNAME="$user")
  local runtime=/run/user/$uid
  if [[ -d "$runtime" ]]; then
    session+=(XDG_RUNTIME_DIR="$runtime")
    if [[ -S "$runtime/bus" ]]; then session+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus"); fi
  fi
  cd "$checkout"
  exec "${as_user[@]}" env -u SUDO_USER -u SUDO_UID -u SUDO_GID -u SUDO_COMMAND -u MAIL "${session[@]}" \
    bash "$script" "$@"
}
