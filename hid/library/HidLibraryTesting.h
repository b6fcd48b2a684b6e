// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Beyond the library's interface, for its own tests: where its inventory looks for the hidraw
// interfaces (a folder laid out as sysfs, and one standing for /dev).

#ifdef __cplusplus
extern "C" {
#endif

void HIDsetEnumerationRootsForTests(const char* sysRoot, const char* devRoot);

#ifdef __cplusplus
}
#endif
