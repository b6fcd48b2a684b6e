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
    // BOTHER takes the rate as a number; the input rate follows the output rate.
    tio.c_cflag |= BOTHER;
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
