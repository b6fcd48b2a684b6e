# SPDX-License-Identifier: GPL-3.0-or-later
# The serial engine's throughput on a pty: receive flood and long sends.
add_executable(bench_serial bench_serial.cpp)
target_link_libraries(bench_serial PRIVATE telyolu_serial Qt6::Core)
