#!/usr/bin/env bash
# Installs those of the given Debian packages that are missing.
#   install_missing.sh [--hint TEXT] PACKAGE...
# Only the install itself runs as root. Typed by another user, it asks for
# root through sudo, and only when something is missing; where sudo is not
# there or does not allow it, it says which root command would install them,
# and fails.
# It never removes a package: apt is first asked what the install would do
# (apt-get -s), and if that would remove anything, nothing is installed, the
# packages are named (with TEXT after them) and it fails. Installed packages
# that apt would upgrade with them (a -dev package wants its library at its
# own version) are named before the install.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

hint="" started=""
while (($#)); do
  case "$1" in
    --hint) hint=$2; shift 2 ;;
    # Given by the sudo call below: a folder in which the root side leaves a
    # mark once sudo has let it run.
    --started) started=$2; shift 2 ;;
    *) break ;;
  esac
done

installed() {
  [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" == "install ok installed" ]]
}

missing=()
for p in "$@"; do
  installed "$p" || missing+=("$p")
done
((${#missing[@]})) || exit 0

if [[ "$(id -u)" != 0 ]]; then
  echo "Missing: ${missing[*]}. Installing them needs root: asking sudo."
  if command -v sudo >/dev/null; then
    mark=$(mktemp -d)
    trap 'rm -rf "$mark"' EXIT
    status=0
    sudo -- bash "$here/install_missing.sh" --hint "$hint" --started "$mark" "${missing[@]}" || status=$?
    ((status == 0)) && exit 0
    # The install ran and has said why it stopped.
    [[ -e "$mark/started" ]] && exit "$status"
    why="sudo did not allow it"
  else
    why="sudo is not installed"
  fi
  cat >&2 <<EOT
setup: ${missing[*]} must be installed first, and that needs root ($why).
As root, install them with
    apt-get install --no-install-recommends ${missing[*]}
then type this command again. Nothing was installed or built.
EOT
  exit 1
fi

[[ -z "$started" ]] || : >"$started/started"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q

options=(-y -q --no-install-recommends)
if ! plan=$(apt-get -s install "${options[@]}" "${missing[@]}" 2>&1); then
  echo "$plan" >&2
  echo "setup: apt cannot install ${missing[*]} as things are; nothing was installed." >&2
  exit 1
fi
removed=$(awk '$1 == "Remv" { printf "%s%s", sep, $2; sep = " " }' <<<"$plan")
if [[ -n "$removed" ]]; then
  cat >&2 <<EOT
setup: installing ${missing[*]} would make apt remove: $removed
Nothing was installed or removed: this script never removes a package.
To go on, install what is missing yourself in a way that keeps them
(apt-get -s install with fewer packages shows which one asks for the
removal), or remove them yourself if you mean to, then run this again.
EOT
  [[ -z "$hint" ]] || echo "$hint" >&2
  exit 1
fi
# "Inst NAME [INSTALLED] (CANDIDATE ...)": an installed package replaced by
# a newer version.
upgraded=$(awk '$1 == "Inst" && $3 ~ /^\[/ {
  old = $3; gsub(/[][]/, "", old); new = $4; sub(/^\(/, "", new)
  printf "    %s %s -> %s\n", $2, old, new }' <<<"$plan")
if [[ -n "$upgraded" ]]; then
  echo "setup: apt also upgrades these installed packages, to the versions the new ones need:"
  echo "$upgraded"
fi
apt-get install "${options[@]}" "${missing[@]}"
