# SPDX-License-Identifier: GPL-3.0-or-later
# The network transports of the main window, on 127.0.0.1. Each links the fake HID library.
foreach(t tst_tcpclient tst_tcpserver_udp)
  telyolu_add_test(${t} SOURCES ${t}.cpp LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
endforeach()
