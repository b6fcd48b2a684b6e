// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/Descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

TDescriptorReserve::TDescriptorReserve(int count) : FCount(count) {
    // The result is dropped here: Whole or a later Take shows how far the reserve got.
    Take();
}

TDescriptorReserve::~TDescriptorReserve() {
    Release();
}

void TDescriptorReserve::Release() {
    for (const int fd : FHeld)
        ::close(fd);
    FHeld.clear();
}

bool TDescriptorReserve::Take() {
    // Descriptors opened before a failed open stay held, so each Take only adds what is still
    // missing.
    while (int(FHeld.size()) < FCount) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        FHeld.push_back(fd);
    }
    return true;
}

bool TDescriptorReserve::Whole() const {
    return int(FHeld.size()) == FCount;
}

bool RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    // Already at the hard limit: there is nothing to raise, and that counts as success.
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    // Only the soft limit moves; a process may raise it up to the hard limit without privileges.
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}
