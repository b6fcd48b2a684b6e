# SPDX-License-Identifier: GPL-3.0-or-later
add_executable(bench_logview ${CMAKE_CURRENT_LIST_DIR}/logview.cpp)
target_link_libraries(bench_logview PRIVATE telyolu_log_view telyolu_bench_support Qt6::Widgets)
