// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The URL of the HTTP transport from the address field: an address typed with its scheme
// ("https://…", "http://…", or one the request will refuse) is taken as it is; a bare one
// is reached by plain HTTP.

#include <QString>

QString HttpUrlOfAddress(const QString& typed);
