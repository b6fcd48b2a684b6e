# The layers as the sources write them: which folder includes which, and include circles.
add_test(NAME layers_includes COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
  -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
