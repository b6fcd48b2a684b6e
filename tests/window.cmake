# SPDX-License-Identifier: GPL-3.0-or-later
# The main window, driven by object name. Each links the fake HID library.
foreach(t tst_layout tst_portcontrol tst_display tst_conversions)
  telyolu_add_test(${t} SOURCES ${t}.cpp LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
endforeach()
