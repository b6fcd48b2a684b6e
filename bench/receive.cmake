# SPDX-License-Identifier: GPL-3.0-or-later
add_executable(bench_receive ${CMAKE_CURRENT_LIST_DIR}/receive.cpp)
target_link_libraries(bench_receive PRIVATE telyolu_window telyolu_hid_fake telyolu_bench_support)
set_target_properties(bench_receive PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
