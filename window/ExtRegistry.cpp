// SPDX-License-Identifier: GPL-3.0-or-later
// The tools beside the designed window, one line each, in the order of the header row and
// of their keys in [Ekler].

#include "window/ExtBaudRates.h"
#include "window/ExtCapture.h"
#include "window/ExtCsumKind.h"
#include "window/ExtEscapes.h"
#include "window/ExtFileSend.h"
#include "window/ExtHexDump.h"
#include "window/ExtHost.h"
#include "window/ExtLogChoices.h"
#include "window/ExtLogLimit.h"
#include "window/ExtModemLines.h"
#include "window/ExtPlot.h"
#include "window/ExtPortList.h"
#include "window/ExtReconnect.h"
#include "window/ExtResponseTimes.h"
#include "window/ExtSendHistory.h"
#include "window/ExtTextEncoding.h"

void AddExtensions(TExtensionHost& host) {
    new TLogChoices(host);
    new TModemLines(host);
    new TReconnect(host);
    new TCapture(host);
    new TPortListExtras(host);
    new TResponseTimes(host);
    new TCsumKindChoice(host);
    new TEscapes(host);
    new TBaudRates(host);
    new TSendHistoryKeys(host);
    new TTextEncoding(host);
    new THexDump(host);
    new TPlot(host);
    new TFileSend(host);
    new TLogLimit(host);
}
