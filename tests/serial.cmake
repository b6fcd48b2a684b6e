# SPDX-License-Identifier: GPL-3.0-or-later
# Serial engine: the port component (on ptys, and on a fake device for modem lines and
# line errors), its text forms, and port discovery.
telyolu_add_test(tst_comporttext SOURCES tst_comporttext.cpp LIBS telyolu_serial)
telyolu_add_test(tst_comport SOURCES tst_comport.cpp LIBS telyolu_serial)
telyolu_add_test(tst_comportlines SOURCES tst_comportlines.cpp LIBS telyolu_serial_fake)
telyolu_add_test(tst_listcomports SOURCES tst_listcomports.cpp LIBS telyolu_serial)
