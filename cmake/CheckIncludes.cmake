# SPDX-License-Identifier: GPL-3.0-or-later
# Holds the #include lines of the program's folders to the layers
#   app -> window -> serial, net, hid, log, stats, plot -> platform
# nothing below includes above, and serial, net and hid do not include each other; tests/,
# bench/ and fuzz/ may include anything. The include folders of the build refuse most of
# this already; this also sees the headers no target compiles yet, and include circles.
# Circles are looked for between units (a header, its source and its private header, such
# as log/LogViewPrivate.h, are one unit), where a circle means two pieces that cannot be understood, built or tested apart.
#
#   cmake -DSOURCE_DIR=<source tree> -P cmake/CheckIncludes.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "give -DSOURCE_DIR=<source tree>")
endif()

set(layers app window serial net hid log stats plot platform)
set(may_include_app app window serial net hid log stats plot platform)
set(may_include_window window serial net hid log stats plot platform)
set(may_include_serial serial platform)
set(may_include_net net platform)
set(may_include_hid hid platform)
set(may_include_log log platform)
set(may_include_stats stats platform)
set(may_include_plot plot platform)
set(may_include_platform platform)

# Circles there by design, units sorted and joined by "|". The port component and its
# worker hand each event to each other.
set(allowed_circles
  "serial/ComPort|serial/CommThread")

set(problems "")
set(units "")

foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h
    ${SOURCE_DIR}/${layer}/*.cpp)
  list(SORT files)
  foreach(file IN LISTS files)
    string(REGEX REPLACE "(Private)?\\.(h|cpp)$" "" unit "${file}")
    string(MAKE_C_IDENTIFIER "${unit}" id)
    list(APPEND units "${unit}")
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
      if(included MATCHES "\\.moc$|^moc_")
        continue()
      endif()
      if(NOT included MATCHES "^([^/]+)/")
        list(APPEND problems "${file}: \"${included}\" names no folder")
        continue()
      endif()
      set(folder "${CMAKE_MATCH_1}")
      if(NOT folder IN_LIST may_include_${layer})
        list(APPEND problems "${file}: ${layer}/ may not include \"${included}\"")
      endif()
      string(REGEX REPLACE "(Private)?\\.(h|cpp)$" "" to "${included}")
      if(NOT to STREQUAL unit)
        list(APPEND edges_${id} "${to}")
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES units)

# What each unit reaches through its includes.
foreach(unit IN LISTS units)
  string(MAKE_C_IDENTIFIER "${unit}" id)
  set(reached "")
  set(queue ${edges_${id}})
  while(queue)
    list(POP_FRONT queue next)
    if(next IN_LIST reached)
      continue()
    endif()
    list(APPEND reached "${next}")
    string(MAKE_C_IDENTIFIER "${next}" next_id)
    list(APPEND queue ${edges_${next_id}})
  endwhile()
  set(reach_${id} ${reached})
endforeach()

# A unit that reaches itself lies on a circle with every unit it reaches that reaches it.
set(circles "")
foreach(unit IN LISTS units)
  string(MAKE_C_IDENTIFIER "${unit}" id)
  if(NOT unit IN_LIST reach_${id})
    continue()
  endif()
  set(members "${unit}")
  foreach(other IN LISTS reach_${id})
    string(MAKE_C_IDENTIFIER "${other}" other_id)
    if(unit IN_LIST reach_${other_id})
      list(APPEND members "${other}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES members)
  list(SORT members)
  list(JOIN members "|" circle)
  list(APPEND circles "${circle}")
endforeach()
list(REMOVE_DUPLICATES circles)
foreach(circle IN LISTS circles)
  if(NOT circle IN_LIST allowed_circles)
    string(REPLACE "|" " -> " shown "${circle}")
    list(APPEND problems "include circle: ${shown}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The layers are broken:\n  ${text}")
endif()
list(LENGTH units count)
message(STATUS "${count} units keep to the layers")
