# Outgoing data, send rows and the two INI files, on the real window with the fake HID library.
foreach(t tst_dispatch tst_sendrows tst_settingsfiles)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${t}.cpp)
    telyolu_add_test(${t} SOURCES ${t}.cpp LIBS telyolu_window telyolu_hid_fake telyolu_serial_fake)
  endif()
endforeach()
if(TARGET tst_settingsfiles)
  target_compile_definitions(tst_settingsfiles PRIVATE
    TELYOLU_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
endif()
