#!/usr/bin/env bash
# Checks that the Debian packages of the named groups (setup/packages) are
# installed, and installs the missing ones when it runs as root.
#
#   setup/deps.sh [--optional GROUP]... GROUP...
#
# As root: one `apt-get update`, then `apt-get install --no-install-recommends`
# of every missing package of every group named, announced in one line (the
# apt output goes to a log that is shown only when apt fails).
# As another user: a missing package of a GROUP stops it with exit status 1 and
# the `sudo apt-get install` line that would install them; a missing package of
# an --optional group only prints a line saying that its tests are skipped.
# Without dpkg (not Debian) it prints the packages of the groups and goes on.
#
# One dpkg-query call answers for all packages, so an up-to-date machine is
# checked in a few milliseconds. The tests replace the parts that touch the
# machine: --list FILE (the package list), --dpkg-query CMD, --apt-get CMD and
# --euid N (the user id taken as the caller's).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
list=$here/packages
dpkg_query=dpkg-query
apt_get=apt-get
euid=$EUID
required=()
optional=()
while [ $# -gt 0 ]; do
  case $1 in
    --list) list=$2; shift 2 ;;
    --dpkg-query) dpkg_query=$2; shift 2 ;;
    --apt-get) apt_get=$2; shift 2 ;;
    --euid) euid=$2; shift 2 ;;
    --optional) optional+=("$2"); shift 2 ;;
    -*) echo "setup: unknown option $1" >&2; exit 2 ;;
    *) required+=("$1"); shift ;;
  esac
done

# The packages of one group, in the order of the list.
packages_of() {
  awk -v group="$1" '$1 == group { print $2 }' "$list"
}

for group in "${required[@]}" "${optional[@]}"; do
  if [ -z "$(packages_of "$group")" ]; then
    echo "setup: no group '$group' in $list" >&2
    exit 2
  fi
done

if ! command -v "$dpkg_query" >/dev/null 2>&1; then
  echo "setup: no dpkg here, so nothing is checked; the project needs these Debian packages" \
    "or their like:"
  for group in "${required[@]}" "${optional[@]}"; do
    echo "  $group: $(packages_of "$group" | paste -sd " " -)"
  done
  exit 0
fi

all=()
for group in "${required[@]}" "${optional[@]}"; do
  mapfile -t -O "${#all[@]}" all < <(packages_of "$group")
done
# Packages dpkg has never heard of print nothing on stdout; "ii" is installed.
installed=" $("$dpkg_query" -W -f='${db:Status-Abbrev} ${Package}\n' "${all[@]}" 2>/dev/null |
  awk '$1 == "ii" { printf "%s ", $2 }' || true)"

# The missing packages of the groups given, on one line.
missing_of() {
  local group package out=()
  for group in "$@"; do
    while read -r package; do
      case $installed in
        *" $package "*) ;;
        *) out+=("$package") ;;
      esac
    done < <(packages_of "$group")
  done
  echo "${out[*]}"
}

missing_required=$(missing_of "${required[@]}")
missing_optional=""
[ ${#optional[@]} -gt 0 ] && missing_optional=$(missing_of "${optional[@]}")

if [ "$euid" -eq 0 ]; then
  missing="$missing_required${missing_optional:+ $missing_optional}"
  missing=${missing# }
  [ -z "$missing" ] && exit 0
  echo "setup: installing $missing (apt-get, as root)"
  log=$(mktemp)
  export DEBIAN_FRONTEND=noninteractive
  # shellcheck disable=SC2086  # one word per package
  if ! { "$apt_get" update && "$apt_get" install -y --no-install-recommends $missing; } \
    >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "setup: apt-get failed (the whole log: $log)" >&2
    exit 1
  fi
  rm -f "$log"
  exit 0
fi

status=0
if [ -n "$missing_required" ]; then
  echo "setup: packages needed by '${required[*]}' are missing; install them with:" >&2
  echo "sudo apt-get install --no-install-recommends $missing_required" >&2
  status=1
fi
for group in "${optional[@]}"; do
  missing=$(missing_of "$group")
  if [ -n "$missing" ]; then
    echo "setup: the $group tests are skipped: missing $missing" \
      "(sudo apt-get install --no-install-recommends $missing)"
  fi
done
exit $status
