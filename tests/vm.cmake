# SPDX-License-Identifier: GPL-3.0-or-later
# The window on the kernel's real drivers, inside the guest of scripts/vm-test.sh (the VM
# stage of .ci/run). Built with the tests but not registered in CTest: outside the guest
# there is no far end to talk to.
add_executable(tst_vm_window vm/tst_vm_window.cpp)
target_link_libraries(tst_vm_window PRIVATE telyolu_window HID_Library telyolu_testsupport
  Qt6::Test)
