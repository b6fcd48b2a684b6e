# A send row on its 10 ms timer through the real window and a pty: sends per second, the
# spread of the intervals and whole frames.
add_executable(bench_rows ${CMAKE_CURRENT_LIST_DIR}/rows.cpp)
target_link_libraries(bench_rows PRIVATE telyolu_window telyolu_hid_fake Qt6::Widgets)
