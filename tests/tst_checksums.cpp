// SPDX-License-Identifier: GPL-3.0-or-later
// The checksum kinds of the "Csum" buttons: their check values in both forms, the bytes they
// cover (those of the designed XOR), and their names as [Ekler] keeps them.

#include "window/Checksums.h"

#include <QTest>

// Runs data-driven Qt tests on the checksum helpers of Checksums.h. They check each kind's value
// over the hex text of "123456789", both as joined digits and with each digit apart. They also
// check which bytes of a hex text a checksum covers, that the XOR kind agrees with Csum and
// CsumValue over many texts, and that kinds round-trip through their [Ekler] keys. The metatype
// declaration lets TCsumKind be a QTest data column, which QFETCH needs.
Q_DECLARE_METATYPE(TCsumKind)

class TestChecksums : public QObject {
    Q_OBJECT

private slots:
    void checkValues_data();
    void checkValues();
    void coveredBytes_data();
    void coveredBytes();
    void coveredBytesAreThoseOfTheDesignedXor();
    void keys_data();
    void keys();
};

namespace {

const QString CheckText = QStringLiteral("31 32 33 34 35 36 37 38 39"); // "123456789"

} // namespace

void TestChecksums::checkValues_data() {
    QTest::addColumn<TCsumKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sira");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("apart");
    // Each row's name becomes the test row's title. The two strings are the expected outputs for
    // the joined and the apart forms.
    const struct {
        const char* name;
        TCsumKind kind;
        const char* joined;
        const char* apart;
    } checks[] = {
        {"XOR from offset 00", TCsumKind::Xor, "31", "33 31"},
        {"SUM8", TCsumKind::Sum8, "DD", "3D 3D"},
        {"LRC", TCsumKind::Lrc, "23", "32 33"},
        {"CRC-8", TCsumKind::Crc8, "F4", "3F 34"},
        {"CRC-16/MODBUS low byte first", TCsumKind::Crc16Modbus, "37 4B", "33 37 34 3B"},
        {"CRC-16/CCITT-FALSE", TCsumKind::Crc16CcittFalse, "29 B1", "32 39 3B 31"},
        {"CRC-16/XMODEM", TCsumKind::Crc16Xmodem, "31 C3", "33 31 3C 33"},
        {"CRC-32", TCsumKind::Crc32, "CB F4 39 26", "3C 3B 3F 34 33 39 32 36"},
    };
    // Every row from the table uses the same text and Sıra 0, so only the kind changes between
    // rows.
    for (const auto& c : checks)
        QTest::newRow(c.name) << c.kind << CheckText << 0 << c.joined << c.apart;
    // "Sıra" leaves out the first byte for every kind; digits need no blanks.
    QTest::newRow("CRC-32 from the second byte")
        << TCsumKind::Crc32 << QStringLiteral("FF313233343536373839") << 1 << "CB F4 39 26"
        << "3C 3B 3F 34 33 39 32 36";
    // Nothing covered: each kind's value of no bytes.
    QTest::newRow("empty SUM8") << TCsumKind::Sum8 << QString() << 0 << "00"
                                << "30 30";
    QTest::newRow("empty LRC") << TCsumKind::Lrc << QString() << 0 << "00"
                               << "30 30";
    // With no bytes, MODBUS returns its register's starting value FFFF, because no byte ever
    // changes it.
    QTest::newRow("empty MODBUS") << TCsumKind::Crc16Modbus << QString() << 0 << "FF FF"
                                  << "3F 3F 3F 3F";
    QTest::newRow("empty CRC-32") << TCsumKind::Crc32 << QString() << 0 << "00 00 00 00"
                                  << "30 30 30 30 30 30 30 30";
    // One byte: LRC is its two's complement; the MODBUS value of 01 is 807E.
    QTest::newRow("one byte LRC") << TCsumKind::Lrc << QStringLiteral("01") << 0 << "FF"
                                  << "3F 3F";
    // The low byte 7E comes first, as in the joined MODBUS row above, so the apart form starts
    // with 37 3E.
    QTest::newRow("one byte MODBUS")
        << TCsumKind::Crc16Modbus << QStringLiteral("01") << 0 << "7E 80"
        << "37 3E 38 30";
}

void TestChecksums::checkValues() {
    QFETCH(TCsumKind, kind);
    QFETCH(QString, text);
    QFETCH(int, sira);
    QFETCH(QString, joined);
    QFETCH(QString, apart);
    // The offset belongs to XOR; the others must not see it.
    const QString offset = kind == TCsumKind::Xor ? QStringLiteral("00") : QStringLiteral("5A");
    // The third option field picks the form. 0 joins the hex digits. 1 writes each digit as its
    // own byte, 0x30 plus the digit's value, so DD becomes 3D 3D and F4 becomes 3F 34.
    QCOMPARE(CsumText(text, {offset, sira, 0}, kind), joined);
    QCOMPARE(CsumText(text, {offset, sira, 1}, kind), apart);
}

void TestChecksums::coveredBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sira");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << "" << 0 << QByteArray();
    QTest::newRow("empty from the second") << "" << 1 << QByteArray();
    QTest::newRow("one digit is the high half") << "5" << 0 << QByteArray("\x50");
    QTest::newRow("one byte from the second") << "31" << 1 << QByteArray();
    QTest::newRow("odd last digit dropped") << "12 3" << 0 << QByteArray("\x12");
    // Sıra 1 skips the byte 12, and the lone 3 left over becomes the high half 0x30 instead of
    // being dropped as it is with Sıra 0.
    QTest::newRow("from the second takes a last lone digit") << "12 3" << 1 << QByteArray("\x30");
    QTest::newRow("blanks anywhere") << "1 2 3 4" << 0 << QByteArray("\x12\x34");
    QTest::newRow("non-digits count as 0") << "x1 zz" << 0 << QByteArray("\x01\x00", 2);
}

void TestChecksums::coveredBytes() {
    QFETCH(QString, text);
    QFETCH(int, sira);
    QFETCH(QByteArray, bytes);
    QCOMPARE(CsumCoveredBytes(text, sira), bytes);
}

// Whatever the text, the XOR over the covered bytes is the designed checksum, so every kind
// covers exactly what the designed one does.
void TestChecksums::coveredBytesAreThoseOfTheDesignedXor() {
    // The texts mix odd digit counts, blanks, non-digits and long runs. Each is checked with Sıra
    // 0, 1 and -1 and with a two-digit and a one-digit offset.
    const QStringList texts{"",         "5",          "A",       "31",        "123",      "12 3",
                            "A5 01 02", "A5 01 02 0", "x1 zz 7", " 0 D 0 A ", "FFFFFFFFF"};
    for (const QString& text : texts) {
        for (int sira : {0, 1, -1}) {
            for (const QString& offset : {QStringLiteral("00"), QStringLiteral("2")}) {
                const TCsumOptions options{offset, sira, 0};
                // The XOR result is built from the covered bytes and the parsed offset. Its first
                // byte must equal what CsumValue gives for the same text and options.
                const QByteArray result = CsumResultBytes(
                    TCsumKind::Xor, CsumCoveredBytes(text, sira), HexPairToByte(offset));
                QVERIFY2(quint8(result.at(0)) == CsumValue(text, options),
                         qPrintable(QStringLiteral("'%1' Sıra %2").arg(text).arg(sira)));
                QCOMPARE(CsumText(text, options, TCsumKind::Xor), Csum(text, options));
            }
        }
    }
}

void TestChecksums::keys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("kind"); // -1: none
    // Each kind that CsumKinds lists gets a row that looks up its own key and expects the kind
    // back.
    for (TCsumKind kind : CsumKinds())
        QTest::newRow(qPrintable(CsumKindKey(kind))) << CsumKindKey(kind) << int(kind);
    QTest::newRow("lower case") << "crc16_modbus" << int(TCsumKind::Crc16Modbus);
    QTest::newRow("the menu's caption is no key") << "CRC-16/MODBUS" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestChecksums::keys() {
    QFETCH(QString, key);
    QFETCH(int, kind);
    const std::optional<TCsumKind> found = CsumKindOfKey(key);
    // An empty optional maps to -1, so rows that expect no kind compare as plain ints.
    QCOMPARE(found ? int(*found) : -1, kind);
}

QTEST_APPLESS_MAIN(TestChecksums)
#include "tst_checksums.moc"
