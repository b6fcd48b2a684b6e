# SPDX-License-Identifier: GPL-3.0-or-later
# Send rows through the real window: a row on its 10 ms timer through a pty, and the load of
# a Data.ini with many rows.
# The program's own style, which every widget pays for when it is polished.
add_executable(bench_rows ${CMAKE_CURRENT_LIST_DIR}/rows.cpp)
target_link_libraries(bench_rows PRIVATE telyolu_app telyolu_window telyolu_hid_fake
  telyolu_bench_support Qt6::Widgets)
