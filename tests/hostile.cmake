# SPDX-License-Identifier: GPL-3.0-or-later
# Hostile input at the program's edges: a flood of TCP peers under a low descriptor limit
# (the peer a process of its own), HTTPS with a certificate no system trusts, a device change
# beside another transport's data, and Qt's own texts in Turkish.
add_executable(tst_hostile_flood support/FloodPeer.cpp)
telyolu_add_test(tst_hostile SOURCES tst_hostile.cpp LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
add_dependencies(tst_hostile tst_hostile_flood)
target_compile_definitions(tst_hostile PRIVATE
  TELYOLU_FLOOD_PEER="$<TARGET_FILE:tst_hostile_flood>")

telyolu_add_test(tst_https SOURCES tst_https.cpp LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
target_compile_definitions(tst_https PRIVATE TELYOLU_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")

telyolu_add_test(tst_usbrescan SOURCES tst_usbrescan.cpp LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
telyolu_add_test(tst_qttranslations SOURCES tst_qttranslations.cpp LIBS telyolu_app)
