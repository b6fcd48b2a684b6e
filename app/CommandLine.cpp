// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "app/ConfigFolder.h"
#include "platform/Version.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

// Options with two names carry the short one first; HelpText shows each name with its dash, for
// example "-h, --help".
const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Bu yardımı gösterir ve çıkar."));
const QCommandLineOption VersionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Sürümü gösterir ve çıkar."));
// The third argument is a value name, so the parser requires a value and HelpText shows it as
// "<yol>".
const QCommandLineOption
    PortOption(QStringLiteral("port"),
               QStringLiteral("Portu seçer: COM1..COM9, Udp ya da bir aygıt yolu."),
               QStringLiteral("yol"));
const QCommandLineOption BaudOption(QStringLiteral("baud"),
                                    QStringLiteral("Baud Rate listesinde bu hızı seçer."),
                                    QStringLiteral("hız"));
// No value name, so the option is a plain flag and only isSet reads it.
const QCommandLineOption OpenOption(QStringLiteral("open"),
                                    QStringLiteral("Seçili portu açılışta açar (\"Port Ac\")."));
const QCommandLineOption
    ConfigDirOption(QStringLiteral("config-dir"),
                    QStringLiteral("Settings.ini ve Data.ini bu klasörde tutulur."),
                    QStringLiteral("klasör"));

// The list is built once, on the first call. Its order is the order of the rows in HelpText.
// ParseCommandLine adds it to the parser, and isSet matches the namespace-scope options by name.
const QList<QCommandLineOption>& OwnOptions() {
    static const QList<QCommandLineOption> options{HelpOption, VersionOption, PortOption,
                                                   BaudOption, OpenOption,    ConfigDirOption};
    return options;
}

// The toolkit reads these from the same command line; they are accepted and left to it.
QList<QCommandLineOption> ToolkitOptions() {
    QList<QCommandLineOption> options;
    // Each of these takes a value ("x" is only the value name). For example, "-platform offscreen"
    // consumes "offscreen", which would otherwise remain as a positional argument and be rejected
    // in ParseCommandLine.
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "style",
                             "stylesheet", "session", "display", "name", "title", "geometry",
                             "qwindowgeometry", "qwindowtitle", "qwindowicon", "qmljsdebugger"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("x"));
        // Hidden only from the parser's own help text. HelpText walks OwnOptions alone, so these
        // never appear there in any case.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options << option;
    }
    // These take no value, so a word after them stays positional and is reported as unexpected.
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options << option;
    }
    return options;
}

// One-letter names get one dash and longer names get two: "h" gives "-h" and "config-dir" gives
// "--config-dir".
QString Dashed(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString ParseErrorText(const QCommandLineParser& parser, const QStringList& arguments) {
    // Only the first unknown name is reported. It is shown with the dash Dashed gives it, so
    // "-foo" appears as "--foo".
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("Bilinmeyen seçenek: %1").arg(Dashed(parser.unknownOptionNames()[0]));
    // The only other failure: an option that takes a value ends the line.
    return QStringLiteral("%1 bir değer ister").arg(arguments.last());
}

// A positive whole number of bits per second, written without leading zeros; else empty.
QString NormalBaud(const QString& text) {
    // toUInt fails on a sign, on overflow past uint and on non-digits. Example: "0115200" gives
    // "115200", while "0", "-9600" and "abc" give empty.
    bool ok = false;
    const uint rate = text.toUInt(&ok);
    return ok && rate > 0 ? QString::number(rate) : QString();
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // A single dash followed by a word is read as one long option. "-port COM1" then works like
    // "--port COM1", the toolkit's "-platform" is recognised, and "-hv" becomes the unknown option
    // "hv" rather than -h plus -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(OwnOptions());
    parser.addOptions(ToolkitOptions());

    TCommandLine line;
    // parse only reports failure and never prints or exits, so the error text is built here and
    // main decides the exit.
    if (!parser.parse(arguments)) {
        line.error = ParseErrorText(parser, arguments);
        return line;
    }
    // Any leftover word is an error, and only the first one is quoted.
    if (!parser.positionalArguments().isEmpty()) {
        line.error = QStringLiteral("Beklenmeyen bağımsız değişken: %1")
                         .arg(parser.positionalArguments()[0]);
        return line;
    }
    line.help = parser.isSet(HelpOption);
    line.version = parser.isSet(VersionOption);
    line.open = parser.isSet(OpenOption);
    // value returns empty when the option is absent, which the header treats as "as stored".
    line.port = parser.value(PortOption);
    line.configDir = parser.value(ConfigDirOption);
    // The baud is normalised before the checks below, so an empty result for a given option means
    // the text was not a valid rate.
    line.baud = NormalBaud(parser.value(BaudOption));
    // Only the first failing check sets the error. "--port=" is set but empty and is caught here.
    // The baud message quotes the text as typed, not the normalised value.
    if (parser.isSet(PortOption) && line.port.isEmpty())
        line.error = QStringLiteral("--port boş olamaz");
    else if (parser.isSet(ConfigDirOption) && line.configDir.isEmpty())
        line.error = QStringLiteral("--config-dir boş olamaz");
    else if (parser.isSet(BaudOption) && line.baud.isEmpty())
        line.error = QStringLiteral("Geçersiz baud hızı: %1").arg(parser.value(BaudOption));
    return line;
}

QString VersionText() {
    // The text ends in a newline because main's Print writes it with fputs, which adds none.
    return QStringLiteral("%1 %2\n").arg(QString::fromLatin1(ProgramPathName),
                                         QStringLiteral(TELYOLU_VERSION));
}

// The folder must already be chosen, which is why main runs ChooseConfigFolder before handling
// --help.
QString HelpText(const TConfigFolder& folder) {
    QString text = QStringLiteral("Kullanım: %1 [seçenekler]\n"
                                  "Seri port, TCP, UDP, HTTP ve USB HID için test terminali.\n"
                                  "Seçenek verilmezse program her zamanki gibi açılır.\n\n"
                                  "Seçenekler:\n")
                       .arg(QString::fromLatin1(ProgramPathName));
    for (const QCommandLineOption& option : OwnOptions()) {
        QStringList names;
        for (const QString& name : option.names())
            names << Dashed(name);
        QString left = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            left += QStringLiteral(" <%1>").arg(option.valueName());
        // A width of -22 left-justifies the left column into 22 characters. "-h, --help" (10
        // characters) gets 12 spaces of padding. A longer entry is not cut; it pushes the
        // description right.
        text += QStringLiteral("  %1  %2\n").arg(left, -22).arg(option.description());
    }
    text += QStringLiteral("\nOrtam değişkeni:\n  %1  --config-dir verilmediğinde ayar klasörü.\n")
                .arg(QStringLiteral("TELYOLU_CONFIG_DIR"), -22);
    text += QStringLiteral("\nAyar klasörü: %1\n  (%2)\n")
                .arg(QDir::toNativeSeparators(folder.dir), ConfigSourceText(folder.source));
    return text;
}

QString UsageErrorText(const QString& error) {
    // Both %1 markers receive the program name.
    return QStringLiteral("%1: %2\nSeçenekler için: %1 --help\n")
        .arg(QString::fromLatin1(ProgramPathName), error);
}
