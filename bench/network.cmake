# SPDX-License-Identifier: GPL-3.0-or-later
# The main window flooded over TCP (client and server) and UDP by peers on their own threads.
add_executable(bench_network ${CMAKE_CURRENT_LIST_DIR}/network.cpp)
target_link_libraries(bench_network PRIVATE telyolu_window telyolu_hid_fake telyolu_bench_support Qt6::Widgets
  Qt6::Network)
