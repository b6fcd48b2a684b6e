// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/LineTermios.h"

// Only the kernel's own definitions here: <asm/termbits.h> and the C library's <termios.h>
// define the same names differently.
#include <asm/termbits.h>
#include <cstring>
#include <sys/ioctl.h>

static_assert(sizeof(termios2) <= sizeof(TTtySettingsCopy::Bytes));

namespace {

// A UART is off by up to this much from the rate asked for and still talks to its peer.
constexpr uint64_t BaudTolerancePercent = 2;

bool GetTermios2(int fd, termios2& tio) {
    return ioctl(fd, TCGETS2, &tio) == 0;
}

bool SetTermios2(int fd, const termios2& tio) {
    return ioctl(fd, TCSETS2, &tio) == 0;
}

void MakeRaw(termios2& tio) {
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR |
                             ICRNL | IUCLC | IXON | IXANY | IXOFF | IMAXBEL);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE |
                             IEXTEN | XCASE);
    tio.c_cflag &= ~tcflag_t(CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

// The rates that have a code of their own. Other programs reading the port (stty,
// cfgetospeed) understand only these codes; BOTHER reads there as no rate at all.
struct TBaudCode {
    uint32_t Rate;
    tcflag_t Code;
};

constexpr TBaudCode BaudCodes[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// The rate's own code, or BOTHER, which takes the rate as a number.
tcflag_t BaudCode(uint32_t rate) {
    for (const TBaudCode& b : BaudCodes)
        if (b.Rate == rate)
            return b.Code;
    return BOTHER;
}

tcflag_t SizeFlag(uint8_t dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

tcflag_t ParityFlags(TParity parity) {
    switch (parity) {
    case ptODD:
        return PARENB | PARODD;
    case ptEVEN:
        return PARENB;
    case ptMARK:
        return PARENB | CMSPAR | PARODD;
    case ptSPACE:
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

void SetFraming(termios2& tio, const TLineSettings& settings) {
    tio.c_cflag &=
        ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= SizeFlag(settings.DataBits) | ParityFlags(settings.Parity);
    // With 5 data bits a UART sends 1.5 stop bits where it would send 2.
    if (settings.StopBits != sbONE)
        tio.c_cflag |= CSTOPB;
    // The input rate follows the output rate (no input code of its own).
    tio.c_cflag |= BaudCode(settings.Baud);
    tio.c_ispeed = settings.Baud;
    tio.c_ospeed = settings.Baud;
}

TLineSettings SettingsOf(const termios2& tio) {
    TLineSettings s;
    s.Baud = tio.c_ospeed;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        s.DataBits = 5;
        break;
    case CS6:
        s.DataBits = 6;
        break;
    case CS7:
        s.DataBits = 7;
        break;
    default:
        s.DataBits = 8;
        break;
    }
    if (!(tio.c_cflag & PARENB))
        s.Parity = ptNONE;
    else if (tio.c_cflag & CMSPAR)
        s.Parity = (tio.c_cflag & PARODD) ? ptMARK : ptSPACE;
    else
        s.Parity = (tio.c_cflag & PARODD) ? ptODD : ptEVEN;
    if (!(tio.c_cflag & CSTOPB))
        s.StopBits = sbONE;
    else
        s.StopBits = s.DataBits == 5 ? sbONE5 : snTWO;
    return s;
}

bool BaudClose(uint32_t actual, uint32_t wanted) {
    uint64_t diff = actual > wanted ? actual - wanted : wanted - actual;
    return diff * 100 <= uint64_t(wanted) * BaudTolerancePercent;
}

bool Took(const TLineSettings& got, const TLineSettings& wanted) {
    return got.DataBits == wanted.DataBits && got.Parity == wanted.Parity &&
           got.StopBits == wanted.StopBits && BaudClose(got.Baud, wanted.Baud);
}

} // namespace

bool SaveTtySettings(int fd, TTtySettingsCopy& copy) {
    termios2 tio{};
    if (!GetTermios2(fd, tio))
        return false;
    std::memcpy(copy.Bytes, &tio, sizeof tio);
    return true;
}

bool RestoreTtySettings(int fd, const TTtySettingsCopy& copy) {
    termios2 tio{};
    std::memcpy(&tio, copy.Bytes, sizeof tio);
    return SetTermios2(fd, tio);
}

bool ApplyLineSettings(int fd, const TLineSettings& settings) {
    termios2 before{};
    if (!GetTermios2(fd, before))
        return false;
    // Raw mode holds whatever becomes of the line settings.
    MakeRaw(before);
    termios2 tio = before;
    SetFraming(tio, settings);
    // The call succeeds when the driver took any part of it; only the read-back tells.
    termios2 after{};
    if (SetTermios2(fd, tio) && GetTermios2(fd, after) && Took(SettingsOf(after), settings))
        return true;
    SetTermios2(fd, before);
    return false;
}

std::optional<TLineSettings> ReadLineSettings(int fd) {
    termios2 tio{};
    if (!GetTermios2(fd, tio))
        return std::nullopt;
    return SettingsOf(tio);
}

bool IsRawMode(int fd) {
    termios2 tio{};
    if (!GetTermios2(fd, tio))
        return false;
    return !(tio.c_lflag & (ICANON | ECHO | ISIG)) && !(tio.c_iflag & (ICRNL | IXON | INPCK)) &&
           !(tio.c_oflag & OPOST) && (tio.c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD);
}
