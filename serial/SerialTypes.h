// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the port component and its device layer share: the line settings' members, the
// callback signatures and the event and modem bits, apart from the component itself so that
// the device layer below it does not depend on it.

#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class QObject;

class EComError : public Exception {
public:
    using Exception::Exception;
};

enum TParity : uint8_t { ptNONE, ptODD, ptEVEN, ptMARK, ptSPACE };
enum TStopBit : uint8_t { sbONE, sbONE5, snTWO };
enum TReceiveMode : uint8_t { rmRAW, rmTERM };

using TReceiveProc = std::function<void(const QString& Data)>;
using TReceiveBytesProc = std::function<void(const QByteArray& Data)>;
using TReceiveNotify = std::function<void(uint32_t CharsReceived)>;
using TLineEventNotify = std::function<void(uint32_t EventWord, uint32_t ModemStatus)>;
using TStatusChanged = std::function<void(bool Status)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;

// Event bits and modem status bits, as the original API numbers them.
constexpr uint32_t EV_RXCHAR = 0x0001;
constexpr uint32_t EV_CTS = 0x0008;
constexpr uint32_t EV_DSR = 0x0010;
constexpr uint32_t EV_RLSD = 0x0020;
constexpr uint32_t EV_ERR = 0x0080;
constexpr uint32_t EV_RING = 0x0100;
constexpr uint32_t MS_CTS_ON = 0x0010;
constexpr uint32_t MS_DSR_ON = 0x0020;
constexpr uint32_t MS_RING_ON = 0x0040;
constexpr uint32_t MS_RLSD_ON = 0x0080;
