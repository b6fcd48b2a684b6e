#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs as the guest's first process on the overlay root: the system mounts, udev (so that
# /dev/serial/by-id and the hidraw nodes appear as on a desktop), then the window's test.
# The host learns of each step through files on the share.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
share=/vmshare
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mkdir -p /dev/pts /dev/shm /run
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /run
hostname vmtest

cut -d' ' -f1 /proc/uptime >"$share/booted.tmp" && mv "$share/booted.tmp" "$share/booted"

mkdir -p /run/udev
stamp() { echo "$(cut -d' ' -f1 /proc/uptime) $*" >>"$share/guest.log"; }
stamp udevd
/lib/systemd/systemd-udevd --daemon --resolve-names=never >/dev/null 2>&1
# Only what the test needs: the 8250 ports that exist since boot, then the USB controller,
# whose devices (the adapter, the keyboard) arrive as events that udevd handles itself.
udevadm trigger --action=add --subsystem-match=tty --sysname-match='ttyS*' >/dev/null 2>&1
stamp triggered
modprobe xhci_pci
stamp xhci
udevadm settle --timeout=30 >/dev/null 2>&1
stamp settled
cut -d' ' -f1 /proc/uptime >"$share/ready.tmp" && mv "$share/ready.tmp" "$share/ready"

if [ -x "$share/job" ]; then
  "$share/job" >"$share/job.out" 2>&1
  echo $? >"$share/job.rc"
fi
sync
echo o >/proc/sysrq-trigger
# The shares go away while the power-off runs: no program can be started any more, and the
# first process must not end before it has (that would be a panic).
while :; do :; done
