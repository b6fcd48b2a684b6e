# SPDX-License-Identifier: GPL-3.0-or-later
# The layers as the sources write them: which folder includes which, and include circles.
add_test(NAME layers_includes COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
  -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)

# Every source, CMake and script file of the checkout names the licence.
add_test(NAME sources_spdx COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/spdx.sh --check
  ${CMAKE_SOURCE_DIR})
