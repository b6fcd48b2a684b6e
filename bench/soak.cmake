# SPDX-License-Identifier: GPL-3.0-or-later
# A long session in the real window: CPU and memory sampled each minute.
add_executable(bench_soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
target_link_libraries(bench_soak PRIVATE telyolu_window telyolu_hid_fake telyolu_bench_support
  Qt6::Widgets Qt6::Network)
