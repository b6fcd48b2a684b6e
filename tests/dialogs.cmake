# SPDX-License-Identifier: GPL-3.0-or-later
# Where the save dialogs of the log, the capture and the figures windows open.
telyolu_add_test(tst_filedialogs SOURCES tst_filedialogs.cpp LIBS telyolu_platform_widgets)
