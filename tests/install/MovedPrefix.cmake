# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a prefix, moves the prefix elsewhere and starts the program from
# there without a display: the HID library must be found relative to the executable, and the
# installed program must keep its settings in the user's XDG folder. The build tree's own
# program and library, copied elsewhere, must start too.
# Arguments: BUILD_DIR, WORK_DIR, BINDIR, PRIVATE_LIBDIR.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/first
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
file(RENAME ${WORK_DIR}/first ${WORK_DIR}/moved)
set(exe ${WORK_DIR}/moved/bin/telyolu-test)

unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{TELYOLU_CONFIG_DIR})
set(ENV{QT_QPA_PLATFORM} xcb)
set(ENV{XDG_CONFIG_HOME} ${WORK_DIR}/config)

execute_process(COMMAND ${exe} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^telyolu-test [0-9]")
  message(FATAL_ERROR "--version from the moved prefix: ${rc}\n${out}\n${err}")
endif()

execute_process(COMMAND ${exe} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Ayar klasörü: ${WORK_DIR}/config/telyolu-test\n")
  message(FATAL_ERROR "--help from the moved prefix: ${rc}\n${out}\n${err}")
endif()

file(COPY ${BUILD_DIR}/${BINDIR}/telyolu-test DESTINATION ${WORK_DIR}/build-copy/${BINDIR})
file(COPY ${BUILD_DIR}/${PRIVATE_LIBDIR}/ DESTINATION ${WORK_DIR}/build-copy/${PRIVATE_LIBDIR})
# The build tree is still there, so the copy would start even with an absolute search path;
# the dynamic section must name none.
execute_process(COMMAND readelf -d ${BUILD_DIR}/${BINDIR}/telyolu-test OUTPUT_VARIABLE dynamic
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR dynamic MATCHES "R(UN)?PATH[^\n]*[[:]/")
  message(FATAL_ERROR "search path of the build tree's program:\n${dynamic}")
endif()
execute_process(COMMAND ${WORK_DIR}/build-copy/${BINDIR}/telyolu-test --version
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--version from a copied build tree: ${rc}\n${out}\n${err}")
endif()

file(GLOB bin_files ${WORK_DIR}/moved/bin/*)
if(NOT bin_files STREQUAL "${exe}")
  message(FATAL_ERROR "the installed program wrote into its own folder: ${bin_files}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
