# SPDX-License-Identifier: GPL-3.0-or-later
add_executable(bench_capture ${CMAKE_CURRENT_LIST_DIR}/capture.cpp)
target_link_libraries(bench_capture PRIVATE telyolu_window telyolu_hid_fake telyolu_bench_support telyolu_serial_fake Qt6::Test)
set_target_properties(bench_capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
