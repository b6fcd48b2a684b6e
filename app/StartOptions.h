// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line asks of the window: a port and a rate selected, the port opened.

class TForm1;
struct TCommandLine;

// Before the window is shown: selects the port and the rate. A value the list lacks is added
// to it, so a device path or an unusual rate can be chosen.
void SelectStartPort(TForm1& form, const TCommandLine& line);

// After the window is shown: "Port Ac", as the user would press it (its errors show as usual).
void OpenStartPort(TForm1& form, const TCommandLine& line);
