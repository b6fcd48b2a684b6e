// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QTemporaryDir>
// A temporary folder that stands in for the executable's folder.
using TTempDir = QTemporaryDir;
