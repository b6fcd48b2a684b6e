# SPDX-License-Identifier: GPL-3.0-or-later
# The plot: frame time with 100,000 points per series, and the window under a line feed and
# a burst. The other drawings it was measured against are built in where their packages
# (libqcustomplot-dev, qt6-charts-dev) are installed; the program needs neither.
add_executable(bench_plot ${CMAKE_CURRENT_LIST_DIR}/plot.cpp)
target_link_libraries(bench_plot PRIVATE telyolu_plot_view Qt6::Widgets)
find_package(Qt6PrintSupport QUIET)
find_package(QCustomPlotQt6 QUIET)
if(QCustomPlotQt6_FOUND AND TARGET Qt6::PrintSupport)
  target_link_libraries(bench_plot PRIVATE QCustomPlotQt6::QCustomPlotQt6)
  target_compile_definitions(bench_plot PRIVATE BENCH_PLOT_QCUSTOMPLOT)
endif()
find_package(Qt6Charts QUIET)
if(TARGET Qt6::Charts)
  target_link_libraries(bench_plot PRIVATE Qt6::Charts)
  target_compile_definitions(bench_plot PRIVATE BENCH_PLOT_QTCHARTS)
endif()
