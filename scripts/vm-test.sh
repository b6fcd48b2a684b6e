#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The VM stage: the window on the kernel's real drivers. Boots Debian's kernel under qemu
# with the host's root shared read-only, an FTDI adapter (ftdi_sio), a 16550 (8250) and a USB
# keyboard (hidraw), and runs tst_vm_window in the guest; scripts/vm/host.py plays the far
# end of both serial lines and the hands that unplug the adapter and press keys.
#   bash scripts/vm-test.sh [BUILD_DIR]     (default build-test)
# Where qemu cannot run the stage it says so in one line and exits 0; a check that fails
# after the guest has booted fails the stage.
#
# What qemu cannot show, and the stage therefore does not claim:
# - DTR and RTS: qemu passes them to its serial back end with TIOCMSET, which a pty refuses;
#   and the modem status the guest reads is fixed (every input line on). The "DTR"/"RTS"
#   boxes and the lamps are tested on ptys and the fake device in the unit tests only.
# - Line timing: the emulated UARTs move bytes as fast as qemu runs, whatever the rate, so the
#   stage times nothing against the rate (the figures are how long the window took).
# - Data bits and parity on the far end's pty: Linux keeps a pty at CS8 without parity, so
#   those two are read from what the emulated chip was told (qemu's trace); the rate and stop
#   bits are read from the pty with tcgetattr.
# - Mark and space parity, 1.5 stop bits: qemu's chips do not model them.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build-test}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac

skip() {
  echo "vm: skipped: $*"
  exit 0
}

kernel=$(ls -1 /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1 || true)
[ -n "$kernel" ] || skip "no kernel in /boot (scripts/install-deps.sh vm installs one)"
version=${kernel#/boot/vmlinuz-}
[ -d "/lib/modules/$version" ] || skip "no modules for $version"
for tool in qemu-system-x86_64 busybox modinfo python3; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool missing (scripts/install-deps.sh vm)"
done
[ -x /lib/systemd/systemd-udevd ] || skip "udev missing (scripts/install-deps.sh vm)"
[ -r "$kernel" ] || skip "$kernel is not readable"

test_bin="${VM_TEST:-$build/tests/tst_vm_window}"
if [ ! -x "$test_bin" ] || [ -n "${VM_REBUILD:-}" ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$build" --parallel "$(nproc)" --target tst_vm_window >/dev/null
fi
[ -x "$test_bin" ] || { echo "vm: FAIL: $test_bin was not built"; exit 1; }

work=$(mktemp -d /tmp/telyolu-vm.XXXXXX)
[ -n "${VM_KEEP:-}" ] && echo "vm: work folder $work" || trap 'rm -rf "$work"' EXIT

# The initramfs: busybox and the modules that reach the host's root over virtio 9p.
ird="$work/initramfs"
mkdir -p "$ird/bin" "$ird/modules" "$ird/proc" "$ird/sys" "$ird/dev"
cp "$(command -v busybox)" "$ird/bin/busybox"
cp "$here/scripts/vm/init" "$ird/init"
for m in virtio_ring virtio virtio_pci_legacy_dev virtio_pci_modern_dev virtio_pci netfs \
  fscache 9pnet 9pnet_virtio 9p overlay; do
  file=$(modinfo -k "$version" -n "$m" 2>/dev/null) || skip "module $m missing for $version"
  case "$file" in
    (builtin) continue ;;
    (*.ko) cp "$file" "$ird/modules/$m.ko" ;;
    (*.ko.xz) xz -dc "$file" >"$ird/modules/$m.ko" ;;
    (*.ko.zst) zstd -qdc "$file" >"$ird/modules/$m.ko" ;;
    (*) skip "module $m is $file" ;;
  esac
  echo "$m" >>"$ird/modules.order"
done
(cd "$ird" && find . | busybox cpio -o -H newc 2>/dev/null) >"$work/initrd.img"

mkdir -p "$work/share"
cp "$here/scripts/vm/guest.sh" "$work/share/guest.sh"
rc=0
python3 "$here/scripts/vm/host.py" --kernel "$kernel" --initrd "$work/initrd.img" \
  --share "$work/share" --test "$test_bin" --work "$work" || rc=$?
[ "$rc" -eq 75 ] && exit 0 # skipped, and said so
echo "vm: stage ${SECONDS} s in all"
exit "$rc"
