# SPDX-License-Identifier: GPL-3.0-or-later
# The tools beside the designed window: the capture file, port access and discovery extras,
# and the extension bar in the real window (serial lines on the fake device and on ptys).
telyolu_add_test(tst_logcapture SOURCES tst_logcapture.cpp LIBS telyolu_log)
telyolu_add_test(tst_portaccess SOURCES tst_portaccess.cpp LIBS telyolu_serial telyolu_platform)
telyolu_add_test(tst_extensions SOURCES tst_extensions.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
telyolu_add_test(tst_baudrates SOURCES tst_baudrates.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
telyolu_add_test(tst_sendhistory SOURCES tst_sendhistory.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
telyolu_add_test(tst_hexdumpwindow SOURCES tst_hexdumpwindow.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
telyolu_add_test(tst_capturemodes SOURCES tst_capturemodes.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
telyolu_add_test(tst_loglimit SOURCES tst_loglimit.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
