# SPDX-License-Identifier: GPL-3.0-or-later
# Outgoing data, send rows and the two INI files, on the real window with the fake HID library.
foreach(t tst_dispatch tst_sendrows tst_settingsfiles)
  telyolu_add_test(${t} SOURCES ${t}.cpp LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
endforeach()
target_compile_definitions(tst_settingsfiles PRIVATE
  TELYOLU_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
