# SPDX-License-Identifier: GPL-3.0-or-later
# The plot: reading numbers from lines, its series, reduction and CSV; its window driven
# by name.
telyolu_add_test(tst_plotdata SOURCES tst_plotdata.cpp LIBS telyolu_plot)
telyolu_add_test(tst_plotwindow SOURCES tst_plotwindow.cpp LIBS telyolu_plot_view)
# The plot in the real main window: the serial port on the fake line.
telyolu_add_test(tst_plotmain SOURCES tst_plotmain.cpp
  LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
