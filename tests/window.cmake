# The main window, driven by object name. Each links the fake HID library.
set(window_test_libs telyolu_window telyolu_hid_fake telyolu_serial_fake)
foreach(t tst_layout tst_portcontrol tst_display tst_conversions)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${t}.cpp)
    telyolu_add_test(${t} SOURCES ${t}.cpp LIBS ${window_test_libs})
  endif()
endforeach()
