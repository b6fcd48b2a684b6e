# SPDX-License-Identifier: GPL-3.0-or-later
# Response-time statistics: the figures of known samples, the "Süreler" window, and both in
# the real main window (serial port on the fake line, HTTP on a peer of the test's own).
telyolu_add_test(tst_responsestats SOURCES tst_responsestats.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
