# SPDX-License-Identifier: GPL-3.0-or-later
# The style as the user sees it, rendered offscreen.
telyolu_add_test(tst_layoutstyle SOURCES tst_layoutstyle.cpp LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)

# The window's outer geometry under a real window manager: the test starts its own Xvfb and
# openbox through support/with-wm.sh, and is skipped (exit 77) where they are not installed.
add_executable(tst_layoutframe tst_layoutframe.cpp)
target_link_libraries(tst_layoutframe PRIVATE telyolu_window telyolu_hid_fake telyolu_serial_fake telyolu_testsupport
  Qt6::Test)
add_test(NAME tst_layoutframe
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/with-wm.sh $<TARGET_FILE:tst_layoutframe>)
set_tests_properties(tst_layoutframe PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
