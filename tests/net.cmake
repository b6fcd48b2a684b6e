# SPDX-License-Identifier: GPL-3.0-or-later
# The socket layer on its own.
telyolu_add_test(tst_net SOURCES tst_net.cpp LIBS telyolu_net)
# The HTTP GET on its own, against a server inside the test.
telyolu_add_test(tst_httpget SOURCES tst_httpget.cpp LIBS telyolu_net)
