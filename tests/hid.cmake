# SPDX-License-Identifier: GPL-3.0-or-later
# USB HID: enumeration on a sysfs-like fixture folder, the real library's parts that need no
# device, and the fake that the window's tests link.
telyolu_add_test(tst_hidenum SOURCES tst_hidenum.cpp LIBS telyolu_hid_fixture telyolu_hidenum)
telyolu_add_test(tst_hidlibrary SOURCES tst_hidlibrary.cpp
  LIBS HID_Library telyolu_hidlib_core telyolu_hid_fixture)
telyolu_add_test(tst_hidfake SOURCES tst_hidfake.cpp LIBS telyolu_hid_fake)
