// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File descriptors as a resource that peers can use up. The soft limit is raised to the hard
// one at start, as servers do; a reserve of descriptors is held while connections are
// accepted and handed back when an accept finds none left, so that whatever else the program
// needs to open (GLib's wake-up pipes, a file, a thread) still opens.

#include <vector>

class TDescriptorReserve {
public:
    explicit TDescriptorReserve(int count);
    ~TDescriptorReserve();
    TDescriptorReserve(const TDescriptorReserve&) = delete;
    TDescriptorReserve& operator=(const TDescriptorReserve&) = delete;

    // Closes every descriptor held.
    void Release();
    // Opens descriptors until the reserve is whole; false when the system has too few.
    bool Take();
    bool Whole() const;

private:
    int FCount;
    std::vector<int> FHeld;
};

// Raises the soft limit of open descriptors to the hard limit; false when it could not.
bool RaiseDescriptorLimit();
