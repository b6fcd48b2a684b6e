# SPDX-License-Identifier: GPL-3.0-or-later
# Bounds of the outgoing queues, on the real window with the fake HID library.
telyolu_add_test(tst_sendbounds SOURCES tst_sendbounds.cpp LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
