# SPDX-License-Identifier: GPL-3.0-or-later
# Honest modem lines: DTR and RTS on a port without them, "Reset" from the DTR box's menu,
# and reconnect's lines with the log's time stamp, in the real window.
telyolu_add_test(tst_modemlines SOURCES tst_modemlines.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
