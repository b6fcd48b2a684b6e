# SPDX-License-Identifier: GPL-3.0-or-later
add_executable(bench_logdisk ${CMAKE_CURRENT_LIST_DIR}/logdisk.cpp)
target_link_libraries(bench_logdisk PRIVATE telyolu_log telyolu_bench_support)
set_target_properties(bench_logdisk PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
