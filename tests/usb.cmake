# SPDX-License-Identifier: GPL-3.0-or-later
# USB HID devices in the main window: the fake library with a sysfs-like folder of devices,
# and one run of the real library's scan on this machine.
telyolu_add_test(tst_usb SOURCES tst_usb.cpp LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
telyolu_add_test(tst_usb_real SOURCES tst_usb_real.cpp LIBS telyolu_window HID_Library)
