#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The host's half of the VM stage (started by scripts/vm-test.sh).

Starts qemu with the guest's devices, holds the far ends of its two serial lines (ptys whose
termios qemu sets as the guest's UART is set), and answers the guest's test through files on
the writable share: a request file req-N holds one line, the answer comes back as ans-N.

  termios PORT            the far end's line settings: "RATE BITS PARITY STOP" (see settings)
  clear PORT              forget what the far end has received so far
  write PORT FILE         the far end sends the bytes of the share's FILE
  read PORT COUNT MS FILE what the far end received (waits up to MS for COUNT bytes), into FILE
  unplug / plug           device_del / device_add of the FTDI adapter
  keys KEY...             presses and releases each key (QMP send-key, qcodes)
  unplug-kbd              device_del of the keyboard
  say TEXT                a result line for the stage's output

PORT is "usb" (the FTDI adapter, /dev/ttyUSB0 in the guest) or "isa" (the 16550, /dev/ttyS1).
Exit status: 0 passed, 1 a check failed or the guest stopped answering after it booted,
SKIPPED (75) qemu could not start or the guest did not boot in time.
"""

import argparse
import json
import os
import re
import select
import socket
import subprocess
import sys
import termios
import threading
import time
import tty

SKIPPED = 75
BOOT_LIMIT_S = 150  # qemu start to udev settled, TCG on two cores included
STAGE_LIMIT_S = 330  # qemu start to the guest's power-off

# A screen as large as a common desktop, as the other window tests have.
OFFSCREEN_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "support", "offscreen.json")

RATES = {
    getattr(termios, name): int(name[1:])
    for name in dir(termios)
    if name.startswith("B") and name[1:].isdigit()
}
SIZES = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}


def say(line):
    print("vm: " + line, flush=True)


class FarEnd:
    """One serial line's far end: a pty whose slave qemu opens as a chardev of type serial.
    A thread drains it all the time, because qemu's USB serial device blocks the guest while
    its bytes are not taken."""

    def __init__(self, name):
        self.name = name
        self.master, self.slave = os.openpty()
        # Raw both ways: no line end translation may touch the bytes under test.
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        self.buffer = bytearray()
        self.cond = threading.Condition()
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        while True:
            ready, _, _ = select.select([self.master], [], [], 0.5)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                time.sleep(0.05)
                continue
            with self.cond:
                self.buffer += chunk
                self.cond.notify_all()

    def clear(self):
        with self.cond:
            self.buffer.clear()

    def take(self, count, limit_s):
        deadline = time.monotonic() + limit_s
        with self.cond:
            while len(self.buffer) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                self.cond.wait(left)
            got = bytes(self.buffer)
            self.buffer.clear()
        return got

    def write(self, data, limit_s):
        deadline = time.monotonic() + limit_s
        view = memoryview(data)
        while view:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            _, ready, _ = select.select([], [self.master], [], min(left, 0.5))
            if ready:
                view = view[os.write(self.master, view[:4096]) :]
        return len(data) - len(view)

    def settings(self, trace):
        """RATE BITS PARITY STOP at the far end. Rate and stop bits are the pty's termios
        (tcgetattr on the master reads the slave's, which qemu sets); a Linux pty forces CS8
        without parity, so size and parity are what the emulated chip was told (qemu's trace).
        """
        iflag, oflag, cflag, lflag, ispeed, ospeed, cc = termios.tcgetattr(self.master)
        rate = RATES.get(ospeed, ospeed)
        stop = 2 if cflag & termios.CSTOPB else 1
        chip = last_chip_setting(trace, self.name)
        if chip is None:
            return f"{rate} ? ? {stop}"
        bits, parity, chip_stop = chip
        if chip_stop != stop:
            return f"{rate} {bits} {parity} {stop}/{chip_stop}"
        return f"{rate} {bits} {parity} {stop}"


# The chips' trace lines. The 16550's carries no device name: ttyS1 is the only one the guest
# sets after boot (the console on ttyS0 keeps its settings).
CHIP_LINES = {
    "usb": re.compile(r"usb_serial_set_data .*parity (\w), data bits (\d+), stop bits (\d+)"),
    "isa": re.compile(r"serial_update_parameters .*parity='(\w)' data=(\d+) stop=(\d+)"),
}


def last_chip_setting(trace, port):
    found = None
    try:
        with open(trace, errors="replace") as f:
            for line in f:
                m = CHIP_LINES[port].search(line)
                if m:
                    found = (int(m.group(2)), m.group(1), int(m.group(3)))
    except OSError:
        pass
    return found


class Qmp:
    def __init__(self, path, limit_s, alive):
        deadline = time.monotonic() + limit_s
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline or not alive():
                    raise
                time.sleep(0.1)
        self.sock.settimeout(10)
        self.file = self.sock.makefile("rwb")
        self._line()  # greeting
        self.run("qmp_capabilities")

    def _line(self):
        line = self.file.readline()
        if not line:
            raise OSError("qmp closed")
        return json.loads(line)

    def run(self, command, **arguments):
        message = {"execute": command}
        if arguments:
            message["arguments"] = arguments
        self.file.write(json.dumps(message).encode() + b"\n")
        self.file.flush()
        while True:
            reply = self._line()
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise RuntimeError(f"{command}: {reply['error'].get('desc')}")


def accelerator():
    """KVM where it can work: not inside another machine (nested KVM hangs in the kernel's
    decompressor on the machines this runs on). VM_ACCEL overrides."""
    chosen = os.environ.get("VM_ACCEL")
    if chosen:
        return chosen
    nested = False
    try:
        with open("/proc/cpuinfo") as f:
            nested = " hypervisor" in f.read()
    except OSError:
        pass
    if os.access("/dev/kvm", os.R_OK | os.W_OK) and not nested:
        return "kvm"
    return "tcg"


def qemu_command(args, ports, qmp_path, console, trace):
    accel = accelerator()
    cpus = int(os.environ.get("VM_CPUS", min(3, os.cpu_count() or 1)))
    command = ["qemu-system-x86_64", "-nodefaults", "-no-user-config", "-display", "none",
               "-no-reboot", "-machine", "pc,i8042=off", "-smp", str(cpus), "-m", "2048"]
    if accel == "kvm":
        command += ["-accel", "kvm", "-cpu", "host"]
    else:
        command += ["-accel", "tcg,thread=multi", "-cpu", "max"]
    command += [
        "-kernel", args.kernel, "-initrd", args.initrd,
        # The guest's console goes to a file on ttyS0, apart from the line under test.
        "-append", "console=ttyS0 8250.nr_uarts=4 panic=-1 quiet loglevel=4",
        "-chardev", f"file,id=con,path={console}", "-serial", "chardev:con",
        "-fsdev", "local,id=root,path=/,security_model=none,readonly=on,multidevs=remap",
        "-device", "virtio-9p-pci,fsdev=root,mount_tag=hostroot",
        "-fsdev", f"local,id=share,path={args.share},security_model=none,multidevs=remap",
        "-device", "virtio-9p-pci,fsdev=share,mount_tag=vmshare",
        "-device", "qemu-xhci,id=xhci",
        "-chardev", f"serial,id=usb,path={ports['usb'].path}",
        "-device", "usb-serial,chardev=usb,id=ftdi",
        "-chardev", f"serial,id=isa,path={ports['isa'].path}",
        "-device", "isa-serial,chardev=isa,index=1",
        "-device", "usb-kbd,id=kbd",
        "-qmp", f"unix:{qmp_path},server=on,wait=off",
        # What the emulated chips were told, all of it: a pty keeps only rate and stop bits.
        "-trace", "serial_update_parameters", "-trace", "usb_serial_set_data",
        "-trace", "usb_serial_set_baud", "-trace", "usb_serial_unsupported_*",
        "-D", trace,
    ]
    return accel, cpus, command


class Stage:
    def __init__(self, args):
        self.args = args
        self.share = args.share
        self.ports = {"usb": FarEnd("usb"), "isa": FarEnd("isa")}
        self.qmp = None
        self.failed = False
        self.trace = os.path.join(args.work, "trace.log")

    def answer(self, request):
        words = request.split()
        if not words:
            return "error empty request"
        verb, rest = words[0], words[1:]
        if verb == "say":
            line = request[4:].strip()
            say(line)
            if line.startswith("FAIL"):
                self.failed = True
            return "ok"
        if verb == "termios":
            return self.ports[rest[0]].settings(self.trace)
        if verb == "clear":
            self.ports[rest[0]].clear()
            return "ok"
        if verb == "write":
            with open(os.path.join(self.share, rest[1]), "rb") as f:
                data = f.read()
            return str(self.ports[rest[0]].write(data, 60))
        if verb == "read":
            got = self.ports[rest[0]].take(int(rest[1]), int(rest[2]) / 1000)
            with open(os.path.join(self.share, rest[3]), "wb") as f:
                f.write(got)
            return str(len(got))
        if verb == "unplug":
            self.qmp.run("device_del", id="ftdi")
            return "ok"
        if verb == "plug":
            self.qmp.run("device_add", driver="usb-serial", chardev="usb", id="ftdi")
            return "ok"
        if verb == "unplug-kbd":
            self.qmp.run("device_del", id="kbd")
            return "ok"
        if verb == "keys":
            for key in rest:
                self.qmp.run("send-key", keys=[{"type": "qcode", "data": key}])
            return "ok"
        return "error unknown request " + verb

    def serve_requests(self):
        served = False
        for name in sorted(os.listdir(self.share)):
            if not name.startswith("req-"):
                continue
            path = os.path.join(self.share, name)
            with open(path) as f:
                request = f.read().strip()
            os.remove(path)
            try:
                reply = self.answer(request)
            except Exception as e:  # the guest's check reports it
                reply = f"error {e}"
            tmp = os.path.join(self.share, "ans.tmp")
            with open(tmp, "w") as f:
                f.write(reply + "\n")
            os.rename(tmp, os.path.join(self.share, "ans-" + name[4:]))
            served = True
        return served

    def marker(self, name):
        try:
            with open(os.path.join(self.share, name)) as f:
                return float(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            return None

    def run(self):
        args = self.args
        qmp_path = os.path.join(args.work, "qmp.sock")
        console = os.path.join(args.work, "console.log")
        job = os.path.join(self.share, "job")
        with open(job, "w") as f:
            f.write("#!/bin/sh\n"
                    f"export QT_QPA_PLATFORM=offscreen:configfile={OFFSCREEN_CONFIG}\n"
                    "mkdir -p -m 0700 /run/user/0\n"
                    "export HOME=/tmp XDG_RUNTIME_DIR=/run/user/0\n"
                    f"export VM_SHARE={self.share_in_guest}\n"
                    f"exec {args.test} -o -,txt\n")
        os.chmod(job, 0o755)
        accel, cpus, command = qemu_command(args, self.ports, qmp_path, console, self.trace)
        started = time.monotonic()
        try:
            qemu = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT)
        except OSError as e:
            say(f"skipped: qemu does not start ({e})")
            return SKIPPED
        try:
            return self.supervise(qemu, started, accel, cpus, qmp_path, console)
        finally:
            if qemu.poll() is None:
                qemu.kill()
            qemu.wait()

    share_in_guest = "/vmshare"

    def supervise(self, qemu, started, accel, cpus, qmp_path, console):
        try:
            self.qmp = Qmp(qmp_path, 20, lambda: qemu.poll() is None)
        except Exception as e:
            output = ""
            if qemu.poll() is not None:
                output = qemu.stdout.read().decode(errors="replace").strip()
            say(f"skipped: qemu does not start ({output.splitlines()[-1] if output else e})")
            return SKIPPED
        booted = ready = None
        while True:
            elapsed = time.monotonic() - started
            if qemu.poll() is not None:
                break
            if booted is None:
                booted = self.marker("booted")
                if booted is None and elapsed > BOOT_LIMIT_S:
                    say(f"skipped: the guest did not boot within {BOOT_LIMIT_S} s "
                        f"({accel}, {cpus} CPUs)")
                    return SKIPPED
            if booted is not None and ready is None:
                ready = self.marker("ready")
                if ready is not None:
                    say(f"boot {elapsed:.1f} s to udev settled ({accel}, {cpus} CPUs; "
                        f"kernel to root {booted:.1f} s, guest clock)")
                    ready_at = time.monotonic()
                elif elapsed > BOOT_LIMIT_S:
                    say(f"FAIL: udev did not settle within {BOOT_LIMIT_S} s")
                    return 1
            if elapsed > STAGE_LIMIT_S:
                say(f"FAIL: the guest did not finish within {STAGE_LIMIT_S} s")
                self.show_tail(os.path.join(self.share, "job.out"))
                return 1
            if not self.serve_requests():
                time.sleep(0.01)
        total = time.monotonic() - started
        if ready is None:
            say("FAIL: the guest stopped before it was ready")
            self.show_tail(console)
            return 1
        rc = self.marker("job.rc")
        if rc != 0 or self.failed:
            say(f"FAIL: the guest's test ended with {rc if rc is None else int(rc)}")
            self.show_tail(os.path.join(self.share, "job.out"))
            return 1
        say(f"guest test passed in {time.monotonic() - ready_at:.1f} s; "
            f"qemu ran {total:.1f} s")
        say("not shown under qemu: DTR/RTS (a pty refuses them; the modem lines read fixed), "
            "line timing (bytes move as fast as qemu runs), mark/space parity, 1.5 stop bits")
        return 0

    @staticmethod
    def show_tail(path, lines=40):
        try:
            with open(path, errors="replace") as f:
                for line in f.read().splitlines()[-lines:]:
                    print("  " + line, flush=True)
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kernel", required=True)
    parser.add_argument("--initrd", required=True)
    parser.add_argument("--share", required=True)
    parser.add_argument("--test", required=True)
    parser.add_argument("--work", required=True)
    return Stage(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
