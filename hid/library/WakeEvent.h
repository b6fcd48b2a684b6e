// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An eventfd that a worker thread polls beside its device, so that stopping it wakes it at
// once instead of on the next timeout.

class TWakeEvent {
public:
    TWakeEvent();
    ~TWakeEvent();
    TWakeEvent(const TWakeEvent&) = delete;
    TWakeEvent& operator=(const TWakeEvent&) = delete;

    bool IsValid() const { return FFd >= 0; }
    int Fd() const { return FFd; }
    void Signal();
    void Clear();

private:
    int FFd = -1;
};
