# SPDX-License-Identifier: GPL-3.0-or-later
telyolu_add_test(tst_logview SOURCES tst_logview.cpp LIBS telyolu_log_view)
telyolu_add_test(tst_logdump SOURCES tst_logdump.cpp LIBS telyolu_log)
telyolu_add_test(tst_logdisk SOURCES tst_logdisk.cpp LIBS telyolu_log_view)
