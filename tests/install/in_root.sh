#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a root that a test made:
#
#   in_root.sh ROOT COMMAND [ARGUMENT]...
#
# with the system's /proc, /sys and /dev mounted in ROOT for the command alone: in a mount
# namespace of its own, whose mounts are private, so that they go with it. Run in a root that
# in_root.sh entered (whose / is no mount point, so that its propagation cannot be changed), the
# namespace keeps the propagation it has there, private already. Needs root.
set -euo pipefail
root=$(realpath "$1")
shift
propagation=private
unshare --mount --propagation private true 2>/dev/null || propagation=unchanged
exec unshare --mount --propagation "$propagation" sh -c '
  root=$1
  shift
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  exec chroot "$root" "$@"' in_root "$root" "$@"
