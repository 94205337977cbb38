#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a root that a test made:
#
#   in_root.sh ROOT COMMAND [ARGUMENT]...
#
# with the system's /proc, /sys and /dev mounted in ROOT for the command alone (a mount
# namespace of its own, which goes with it). Needs root.
set -euo pipefail
root=$(realpath "$1")
shift
exec unshare --mount --propagation private sh -c '
  root=$1
  shift
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  exec chroot "$root" "$@"' in_root "$root" "$@"
