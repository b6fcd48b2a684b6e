# SPDX-License-Identifier: GPL-3.0-or-later
# Pure logic: hex text and checksum, stopwatch, INI files, code page, number conversion.
telyolu_add_test(tst_hextext SOURCES tst_hextext.cpp LIBS telyolu_logic)
telyolu_add_test(tst_checksums SOURCES tst_checksums.cpp LIBS telyolu_logic)
telyolu_add_test(tst_escapes SOURCES tst_escapes.cpp LIBS telyolu_logic)
telyolu_add_test(tst_stopwatch SOURCES tst_stopwatch.cpp LIBS telyolu_logic)
telyolu_add_test(tst_inifile SOURCES tst_inifile.cpp LIBS telyolu_platform)
target_compile_definitions(tst_inifile PRIVATE TELYOLU_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
telyolu_add_test(tst_codepage SOURCES tst_codepage.cpp LIBS telyolu_platform)
telyolu_add_test(tst_convert SOURCES tst_convert.cpp LIBS telyolu_platform)
