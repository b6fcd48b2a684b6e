# SPDX-License-Identifier: GPL-3.0-or-later
# Sending a file: how it is cut into pieces, and the real window streaming it to a pty, a
# fake serial line and a TCP peer.
telyolu_add_test(tst_filechunker SOURCES tst_filechunker.cpp LIBS telyolu_logic)
telyolu_add_test(tst_filesend SOURCES tst_filesend.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
