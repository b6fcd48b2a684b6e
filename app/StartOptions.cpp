// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartOptions.h"

#include "app/CommandLine.h"
#include "window/Unit1.h"

void SelectStartPort(TForm1& form, const TCommandLine& line) {
    // Both values are passed on as they are, empty ones included.
    form.SelectStartPort(line.port, line.baud);
}

void OpenStartPort(TForm1& form, const TCommandLine& line) {
    if (line.open)
        form.PressPortOpen();
}
