// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checksum kinds the "Csum" buttons can append. Each covers the same bytes of the hex
// text as the designed XOR ("Sıra" applies); only XOR starts from "Offset".

#include "window/HexText.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>
#include <span>

enum class TCsumKind { Xor, Sum8, Lrc, Crc8, Crc16Modbus, Crc16CcittFalse, Crc16Xmodem, Crc32 };

// Every kind, in the order of the menu.
std::span<const TCsumKind> CsumKinds();
// The kind's name as [Ekler] CsumTuru keeps it ("XOR", "CRC16_MODBUS", ...).
QString CsumKindKey(TCsumKind kind);
std::optional<TCsumKind> CsumKindOfKey(QStringView key);
// The kind's name as the menu and the tool tip show it ("CRC-16/MODBUS").
QString CsumKindCaption(TCsumKind kind);

// The bytes the designed XOR walks: pairs from position 1 (or 3 for the second "Sıra"),
// blanks left out, a last lone digit taken only where the designed walk takes it.
QByteArray CsumCoveredBytes(QStringView hexText, int sira);
// The kind's result over bytes, in its customary order (Modbus low byte first, the others
// high byte first). offset is XOR's start value; the other kinds have none.
QByteArray CsumResultBytes(TCsumKind kind, QByteArrayView bytes, quint8 offset);
// The text a "Csum" button appends: XOR exactly as designed; the others in the same two
// forms, joined ("37 4B") or apart, where each digit d is written "3d" as the designed
// apart form writes it ("37 4B" gives "33 37 34 3B").
QString CsumText(QStringView hexText, const TCsumOptions& options, TCsumKind kind);
