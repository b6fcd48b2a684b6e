# SPDX-License-Identifier: GPL-3.0-or-later
# The entry: command line, settings folder, start options on the window, the program started
# without a display, and an install moved to another prefix.
telyolu_add_test(tst_configfolder SOURCES tst_configfolder.cpp LIBS telyolu_app)
telyolu_add_test(tst_commandline SOURCES tst_commandline.cpp LIBS telyolu_app)
target_compile_definitions(tst_commandline PRIVATE TELYOLU_VERSION="${PROJECT_VERSION}")
telyolu_add_test(tst_startoptions SOURCES tst_startoptions.cpp LIBS telyolu_app telyolu_window
  telyolu_hid_fake telyolu_serial_fake)

telyolu_add_test(tst_startup SOURCES tst_startup.cpp LIBS Qt6::Core)
add_dependencies(tst_startup telyolu-test)
target_compile_definitions(tst_startup PRIVATE TELYOLU_EXE="$<TARGET_FILE:telyolu-test>"
  TELYOLU_EXE_DIR="$<TARGET_FILE_DIR:telyolu-test>" TELYOLU_VERSION="${PROJECT_VERSION}")

add_test(NAME install_moved_prefix COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
  -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install-moved -DBINDIR=${CMAKE_INSTALL_BINDIR}
  -DPRIVATE_LIBDIR=${TELYOLU_PRIVATE_LIBDIR}
  -P ${CMAKE_CURRENT_SOURCE_DIR}/install/MovedPrefix.cmake)
set_tests_properties(install_moved_prefix PROPERTIES TIMEOUT 300)
