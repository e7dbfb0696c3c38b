#include "platform/comm/hart/HartStatus.h"

#include <iterator>

namespace comm {

namespace {

// The name of a response code in each language the programs speak: English
// (the command line, traces) and German; one table serves both.
struct CodeName {
    uint8_t code;
    const char* english;
    const char* german;
};

// Codes with one meaning on every command.
constexpr CodeName kGenericCodes[] = {
    {0, "Success", "Erfolg"},
    {1, "Undefined", "Nicht definiert"},
    {2, "Invalid Selection", "Ungültige Auswahl"},
    {3, "Passed Parameter Too Large", "Übergebener Parameter zu groß"},
    {4, "Passed Parameter Too Small", "Übergebener Parameter zu klein"},
    {5, "Too Few Data Bytes Received", "Zu wenige Datenbytes empfangen"},
    {6, "Device-Specific Command Error", "Gerätespezifischer Befehlsfehler"},
    {7, "In Write Protect Mode", "Schreibschutz aktiv"},
    {16, "Access Restricted", "Zugriff eingeschränkt"},
    {17, "Invalid Device Variable Index", "Ungültiger Index der Gerätevariablen"},
    {18, "Invalid Units Code", "Ungültige Einheit"},
    {19, "Device Variable Index Not Allowed", "Index der Gerätevariablen nicht erlaubt"},
    {20, "Invalid Extended Command Number", "Ungültige erweiterte Befehlsnummer"},
    {30, "Command Response Truncated", "Antwort gekürzt"},
    {32, "Busy", "Gerät beschäftigt"},
    {33, "Delayed Response Initiated", "Verzögerte Antwort eingeleitet"},
    {34, "Delayed Response Running", "Verzögerte Antwort läuft"},
    {35, "Delayed Response Dead", "Verzögerte Antwort abgebrochen"},
    {36, "Delayed Response Conflict", "Konflikt verzögerter Antworten"},
    {64, "Command Not Implemented", "Befehl nicht implementiert"},
};

struct CommandCodeName {
    uint8_t command;
    uint8_t code;
    const char* english;
    const char* german;
};

// Codes whose meaning depends on the command: the universal and common
// practice commands, then the transmitter's own commands (128 and up).
constexpr CommandCodeName kCommandCodes[] = {
    {6, 2, "Invalid Poll Address Selection", "Ungültige Pollingadresse"},
    {6, 12, "Invalid Mode Selection", "Ungültige Betriebsart"},
    {9, 8, "Update Failure", "Aktualisierung fehlgeschlagen"},
    {34, 8, "Set To Nearest Possible Value", "Auf nächstmöglichen Wert gesetzt"},
    {35, 8, "Set To Nearest Possible Value", "Auf nächstmöglichen Wert gesetzt"},
    {35, 9, "Lower Range Value Too High", "Messanfang zu hoch"},
    {35, 10, "Lower Range Value Too Low", "Messanfang zu niedrig"},
    {35, 11, "Upper Range Value Too High", "Messende zu hoch"},
    {35, 12, "Upper Range Value Too Low", "Messende zu niedrig"},
    {35, 13, "Upper And Lower Range Values Out Of Limits", "Messanfang und Messende außerhalb der Grenzen"},
    {35, 14, "Span Too Small", "Messspanne zu klein"},
    {35, 29, "Invalid Span", "Ungültige Messspanne"},
    {36, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {36, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {36, 14, "Span Too Small", "Messspanne zu klein"},
    {36, 29, "Invalid Span", "Ungültige Messspanne"},
    {37, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {37, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {37, 14, "New Lower Range Value Pushed Upper Range Value Over Transducer Limit",
     "Neuer Messanfang hat das Messende über die Sensorgrenze verschoben"},
    {38, 9, "Configuration Change Counter Mismatch", "Konfigurationszähler stimmt nicht überein"},
    {40, 11, "Loop Current Not Active (Device In Multidrop Mode)", "Schleifenstrom nicht aktiv (Gerät im Multidrop-Betrieb)"},
    {43, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {43, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {45, 9, "Incorrect Loop Current Mode Or Value", "Falsche Betriebsart oder falscher Wert des Schleifenstroms"},
    {45, 11, "Loop Current Not Active (Device In Multidrop Mode)", "Schleifenstrom nicht aktiv (Gerät im Multidrop-Betrieb)"},
    {46, 9, "Incorrect Loop Current Mode Or Value", "Falsche Betriebsart oder falscher Wert des Schleifenstroms"},
    {46, 11, "Loop Current Not Active (Device In Multidrop Mode)", "Schleifenstrom nicht aktiv (Gerät im Multidrop-Betrieb)"},
    {48, 8, "Update In Progress", "Aktualisierung läuft"},
    {48, 14, "Status Bytes Mismatch", "Statusbytes stimmen nicht überein"},
    // Static pressure range values and the zero adjustment of a tilted sensor
    // take the pressure applied now.
    {130, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {130, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {131, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {131, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {165, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {165, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    // Calibration points: the applied value or the reference against the
    // sensor limits, the two points against the minimum span and each other.
    {167, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {167, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {167, 11, "Calibration Out Of Bounds", "Abgleich außerhalb der Grenzen"},
    {167, 29, "Calibration Points Too Close", "Abgleichpunkte zu nah beieinander"},
    {168, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {168, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {168, 11, "Calibration Out Of Bounds", "Abgleich außerhalb der Grenzen"},
    {168, 29, "Calibration Points Too Close", "Abgleichpunkte zu nah beieinander"},
    {170, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {170, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {170, 11, "Calibration Out Of Bounds", "Abgleich außerhalb der Grenzen"},
    {170, 29, "Calibration Points Too Close", "Abgleichpunkte zu nah beieinander"},
    {171, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {171, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {171, 11, "Calibration Out Of Bounds", "Abgleich außerhalb der Grenzen"},
    {171, 29, "Calibration Points Too Close", "Abgleichpunkte zu nah beieinander"},
    {173, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {173, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {173, 11, "Calibration Out Of Bounds", "Abgleich außerhalb der Grenzen"},
    {173, 29, "Calibration Points Too Close", "Abgleichpunkte zu nah beieinander"},
    {174, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {174, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
    {174, 11, "Calibration Out Of Bounds", "Abgleich außerhalb der Grenzen"},
    {174, 29, "Calibration Points Too Close", "Abgleichpunkte zu nah beieinander"},
    {175, 9, "Applied Process Too High", "Anliegender Prozesswert zu hoch"},
    {175, 10, "Applied Process Too Low", "Anliegender Prozesswert zu niedrig"},
};

// A code without an entry: its class.
constexpr CodeName kUnlistedWarning = {0, "Command-Specific Warning", "Befehlsspezifische Warnung"};
constexpr CodeName kUnlistedError = {0, "Command-Specific Error", "Befehlsspezifischer Fehler"};

QString inLanguage(const char* english, const char* german, TextLanguage language)
{
    return QString::fromUtf8(language == TextLanguage::German ? german : english);
}

struct ClassRange {
    uint8_t first;
    uint8_t last;
    ResponseCodeClass cls;
};

// Every code not listed here (1..127) is an error.
constexpr ClassRange kWarningRanges[] = {
    {0, 0, ResponseCodeClass::Success},
    {8, 8, ResponseCodeClass::Warning},
    {14, 14, ResponseCodeClass::Warning},
    {24, 27, ResponseCodeClass::Warning},
    {30, 31, ResponseCodeClass::Warning},
    {96, 111, ResponseCodeClass::Warning},
};

struct BitName {
    uint8_t bit;
    const char* name;
};

constexpr BitName kCommunicationErrorBits[] = {
    {0x40, "Vertical Parity Error"},
    {0x20, "Overrun Error"},
    {0x10, "Framing Error"},
    {0x08, "Longitudinal Parity Error"},
    {0x02, "Buffer Overflow"},
};

constexpr BitName kDeviceStatusBits[] = {
    {DeviceStatus::DeviceMalfunction, "Device Malfunction"},
    {DeviceStatus::ConfigurationChanged, "Configuration Changed"},
    {DeviceStatus::ColdStart, "Cold Start"},
    {DeviceStatus::MoreStatusAvailable, "More Status Available"},
    {DeviceStatus::LoopCurrentFixed, "Loop Current Fixed"},
    {DeviceStatus::LoopCurrentSaturated, "Loop Current Saturated"},
    {DeviceStatus::NonPrimaryVariableOutOfLimits, "Non-Primary Variable Out Of Limits"},
    {DeviceStatus::PrimaryVariableOutOfLimits, "Primary Variable Out Of Limits"},
};

// The bytes of the additional device status (command 48) that mean the same
// on every device, with the names of their bits. An entry without bit names
// counts channels: bit n stands for analog channel n + 1. Bytes not listed
// (0-5 and from 14 on) are device-dependent; byte 7 is the operating mode.
struct StatusByte {
    int index;
    const char* title;
    const BitName* bits;
    size_t count;
};

constexpr BitName kExtendedDeviceStatusBits[] = {
    {0x01, "Maintenance Required"},
    {0x02, "Device Variable Alert"},
    {0x04, "Critical Power Failure"},
    {0x08, "Failure"},
    {0x10, "Outside Rated Conditions"},
    {0x20, "Function Check"},
};

constexpr BitName kStandardizedStatus0Bits[] = {
    {0x01, "Simulation Active"},
    {0x02, "Non-Volatile Memory Defect"},
    {0x04, "Volatile Memory Defect"},
    {0x08, "Watchdog Reset Executed"},
    {0x10, "Power Supply Conditions Out Of Range"},
    {0x20, "Environmental Conditions Out Of Range"},
    {0x40, "Electronic Defect"},
    {0x80, "Device Configuration Locked"},
};

constexpr BitName kStandardizedStatus1Bits[] = {
    {0x01, "Status Simulation Active"},
    {0x02, "Discrete Variable Simulation Active"},
    {0x04, "Event Notification Overflow"},
};

constexpr BitName kStandardizedStatus2Bits[] = {
    {0x01, "Sub-Device List Changed"},
    {0x02, "Duplicate Master Detected"},
    {0x04, "Sub-Device Mismatch"},
    {0x08, "Duplicate Sub-Devices Found"},
    {0x10, "Sub-Device With Duplicate Id Found"},
    {0x20, "Stale Data Notice"},
};

constexpr BitName kStandardizedStatus3Bits[] = {
    {0x01, "Capacity Denied"},
    {0x04, "Bandwidth Allocation Pending"},
    {0x08, "Block Transfer Pending"},
    {0x10, "Radio Failure"},
};

constexpr StatusByte kAdditionalStatusBytes[] = {
    {6, "Extended device status", kExtendedDeviceStatusBits, std::size(kExtendedDeviceStatusBits)},
    {8, "Standardized status 0", kStandardizedStatus0Bits, std::size(kStandardizedStatus0Bits)},
    {9, "Standardized status 1", kStandardizedStatus1Bits, std::size(kStandardizedStatus1Bits)},
    {10, "Analog channel saturated", nullptr, 0},
    {11, "Standardized status 2", kStandardizedStatus2Bits, std::size(kStandardizedStatus2Bits)},
    {12, "Standardized status 3", kStandardizedStatus3Bits, std::size(kStandardizedStatus3Bits)},
    {13, "Analog channel fixed", nullptr, 0},
};

constexpr int kOperatingModeByte = 7;

QStringList bitNames(uint8_t value, const BitName* table, size_t count)
{
    QStringList names;
    for (size_t i = 0; i < count; ++i)
        if (value & table[i].bit)
            names << QString::fromLatin1(table[i].name);
    return names;
}

} // namespace

ResponseCodeClass responseCodeClass(uint8_t code)
{
    for (const ClassRange& r : kWarningRanges)
        if (code >= r.first && code <= r.last)
            return r.cls;
    return ResponseCodeClass::Error;
}

bool hasCommandSpecificMeaning(uint8_t code, int command)
{
    for (const CommandCodeName& e : kCommandCodes)
        if (e.command == command && e.code == code)
            return true;
    return false;
}

QString responseCodeName(uint8_t code, int command, TextLanguage language)
{
    for (const CommandCodeName& e : kCommandCodes)
        if (e.command == command && e.code == code)
            return inLanguage(e.english, e.german, language);
    for (const CodeName& e : kGenericCodes)
        if (e.code == code)
            return inLanguage(e.english, e.german, language);
    const CodeName& unlisted =
        responseCodeClass(code) == ResponseCodeClass::Warning ? kUnlistedWarning : kUnlistedError;
    return inLanguage(unlisted.english, unlisted.german, language);
}

QStringList communicationErrorNames(uint8_t firstStatusByte)
{
    return bitNames(firstStatusByte, kCommunicationErrorBits, std::size(kCommunicationErrorBits));
}

QStringList deviceStatusNames(uint8_t status)
{
    return bitNames(status, kDeviceStatusBits, std::size(kDeviceStatusBits));
}

QStringList additionalStatusNames(QByteArrayView data)
{
    QStringList lines;
    auto byteAt = [&data](qsizetype index) { return static_cast<uint8_t>(data[index]); };
    auto hex = [](uint8_t value) { return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0')); };
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (byteAt(i) == 0 || i == kOperatingModeByte)
            continue;
        const StatusByte* known = nullptr;
        for (const StatusByte& entry : kAdditionalStatusBytes)
            if (entry.index == i)
                known = &entry;
        if (!known) {
            lines << QStringLiteral("Device-dependent status byte %1: %2").arg(i).arg(hex(byteAt(i)));
            continue;
        }
        QStringList names;
        uint8_t unnamed = byteAt(i);
        if (known->bits) {
            names = bitNames(byteAt(i), known->bits, known->count);
            for (size_t b = 0; b < known->count; ++b)
                unnamed &= static_cast<uint8_t>(~known->bits[b].bit);
            if (unnamed)
                names << QStringLiteral("undefined bits %1").arg(hex(unnamed));
        } else {
            for (int bit = 0; bit < 8; ++bit)
                if (byteAt(i) & (1u << bit))
                    names << QStringLiteral("channel %1").arg(bit + 1);
        }
        lines << QStringLiteral("%1: %2").arg(QString::fromLatin1(known->title), names.join(QStringLiteral(", ")));
    }
    return lines;
}

QString describeResponseStatus(uint8_t firstStatusByte, uint8_t deviceStatus, int command)
{
    if (isCommunicationError(firstStatusByte)) {
        const QStringList names = communicationErrorNames(firstStatusByte);
        return QStringLiteral("Communication Error (%1)")
            .arg(names.isEmpty() ? QStringLiteral("unspecified") : names.join(QStringLiteral(", ")));
    }
    QString text = QStringLiteral("%1 (%2)").arg(responseCodeName(firstStatusByte, command)).arg(firstStatusByte);
    const QStringList status = deviceStatusNames(deviceStatus);
    if (!status.isEmpty())
        text += QStringLiteral("; device status: ") + status.join(QStringLiteral(", "));
    return text;
}

} // namespace comm
