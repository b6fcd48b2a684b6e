# SPDX-License-Identifier: GPL-3.0-or-later
# Hex text, checksum, code page and INI throughput.
add_executable(bench_logic ${CMAKE_CURRENT_LIST_DIR}/bench_logic.cpp)
target_link_libraries(bench_logic PRIVATE telyolu_logic telyolu_platform Qt6::Core)
