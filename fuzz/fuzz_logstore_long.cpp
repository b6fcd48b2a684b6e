// SPDX-License-Identifier: GPL-3.0-or-later
// The log store's harness on long logs: the same script and checks as fuzz_logstore, with
// logs up to 65536 shown characters, which cross the groups of line starts and their 16-bit
// offsets. Apart because each such input costs as much as a hundred short ones.

#define TELYOLU_FUZZ_LONG_LOGS
#include "fuzz_logstore.cpp"
