# SPDX-License-Identifier: GPL-3.0-or-later
# Text encodings: UTF-8 read across chunks (pure logic), and the log and sends in the window.
telyolu_add_test(tst_textencoding SOURCES tst_textencoding.cpp LIBS telyolu_logic)
telyolu_add_test(tst_encodingwindow SOURCES tst_encodingwindow.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
