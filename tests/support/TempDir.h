#pragma once
#include <QTemporaryDir>
// A temporary folder that stands in for the executable's folder.
using TTempDir = QTemporaryDir;
