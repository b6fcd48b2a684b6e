// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The library's two callbacks update the window, so they run on the thread of its event
// loop: the library's threads post them there.

#include <functional>

// Queues the function to the application's thread; false when there is no application.
bool PostToUiThread(std::function<void()> function);
// Runs the routine when the application object is destroyed, before it is gone, so that no
// thread of the library posts to it any more. Registering it again keeps a single entry.
void RunBeforeApplicationExit(void (*routine)());
