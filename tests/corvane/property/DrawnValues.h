#pragma once
// Values drawn at random for the items of the device description, each from
// its own type, range, enumeration and unit, as the property tests put them
// into a device's memory or a stored project file; and how those tests read
// a parameter document and compare a value the device answered.
#include "tests/corvane/TransferSupport.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/Description.h"
#include "sim/DeviceParameters.h"
#include "sim/ObeyedItems.h"
#include "sim/SimTransmitter.h"
#include "platform/applet/ItemValue.h"
#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>
#include <random>

namespace drawntest {

using Values = QMap<QString, QString>;
using Memory = QMap<QString, QVariant>;

// The device keeps IEEE single floats; a value converted on the way may
// come back a few steps of a single float apart.
inline bool Same(const QString& a, const QString& b)
{
    if (a.trimmed() == b.trimmed())
        return true;
    bool aIsNumber = false;
    bool bIsNumber = false;
    const double x = a.toDouble(&aIsNumber);
    const double y = b.toDouble(&bIsNumber);
    return aIsNumber && bIsNumber
           && std::abs(x - y) <= 4 * std::numeric_limits<float>::epsilon() * std::max(std::abs(x), std::abs(y));
}

// The values of the parameter document `show` prints, by item.
inline Values DocumentValues(const QString& document)
{
    Values values;
    QXmlStreamReader reader(document);
    QString variable;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("DtmVariable"))
            variable = reader.attributes().value(QLatin1String("name")).toString();
        else if (reader.name() == QLatin1String("Display") && !variable.isEmpty() && !values.contains(variable))
            values.insert(variable, reader.attributes().value(QLatin1String("string")).toString());
    }
    return values;
}

// What is drawn for an item, and from where.
struct Draw {
    bool units = false;    // a unit may be drawn (a stored file may give any)
    bool unranged = false; // a number the description gives no range for
};

class Drawer {
public:
    explicit Drawer(uint32_t seed) : m_random(seed) {}

    bool Coin(double chance) { return std::uniform_real_distribution<double>(0, 1)(m_random) < chance; }

    // A value of the item's own kind, or "" where none is drawn.
    QString Value(const applet::Description& description, const applet::DescObject& object, const QString& now,
                  const Draw& draw)
    {
        using applet::ItemType;
        switch (object.type) {
        case ItemType::Enumerated: {
            const applet::DescEnumeration* enumeration = description.FindEnumeration(object.enumeration);
            const bool unit = object.enumeration.contains(QLatin1String("Unit"), Qt::CaseInsensitive);
            if (!enumeration || enumeration->entries.isEmpty() || (unit && !draw.units))
                return QString();
            return QString::number(enumeration->entries.at(Index(enumeration->entries.size())).value);
        }
        case ItemType::Int:
        case ItemType::Unsigned: {
            const double top = std::pow(2.0, std::min(std::max(object.size, 8), 31)) - 1;
            const auto low = static_cast<qint64>(object.minimum.value_or(0));
            const auto high = static_cast<qint64>(std::min(object.maximum.value_or(top), top));
            return high < low ? QString()
                              : QString::number(std::uniform_int_distribution<qint64>(low, high)(m_random));
        }
        case ItemType::Float: {
            double value = 0;
            if (object.minimum && object.maximum)
                value = std::uniform_real_distribution<double>(*object.minimum, *object.maximum)(m_random);
            else if (!draw.unranged)
                return QString();
            else
                value = now.toDouble() != 0 ? now.toDouble() * std::uniform_real_distribution<double>(0.5, 1.5)(m_random)
                                            : std::uniform_real_distribution<double>(0, 10)(m_random);
            // Four significant digits, as a user types a value.
            const double scale = value == 0 ? 1 : std::pow(10.0, 3 - std::floor(std::log10(std::abs(value))));
            value = std::round(value * scale) / scale;
            if (object.minimum)
                value = std::max(value, *object.minimum);
            if (object.maximum)
                value = std::min(value, *object.maximum);
            return applet::ItemValue::FloatText(static_cast<float>(value));
        }
        case ItemType::Text:
            return object.dateText ? Date() : Text(object.size, QStringLiteral("ABCXYZabcxyz0189 -_.,/"));
        case ItemType::PackedAscii:
            // Lower case too: packed ASCII holds upper case only.
            return Text(object.size * 4 / 3, QStringLiteral("ABCXYZabcxyz0189 -./"));
        case ItemType::HartDate:
            return Date();
        default:
            return QString();
        }
    }

private:
    int Index(qsizetype size) { return std::uniform_int_distribution<int>(0, static_cast<int>(size) - 1)(m_random); }
    QString Text(int size, const QString& alphabet)
    {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, std::max(size, 0))(m_random);
        while (text.size() < length)
            text += alphabet.at(Index(alphabet.size()));
        return text;
    }
    QString Date()
    {
        return QDate(1990, 1, 1).addDays(std::uniform_int_distribution<int>(0, 14600)(m_random)).toString(Qt::ISODate);
    }

    std::mt19937 m_random;
};

// The road of a transfer with what the property tests read and do on it.
class PropertyRoad : public transfertest::TransferRoad {
protected:
    // The stored project opened by a new frame and DTM linked to the device
    // at port; false with the frame's reason when the project is refused.
    bool ReopenOn(quint16 port, QString& why)
    {
        frame = std::make_unique<frame::ReferenceFrame>(dir.filePath(QStringLiteral("project")),
                                                        QStringLiteral(TRIVEX_SCHEMA_DIR));
        if (!frame->CreateDtm(dtmtest::kTag) || !frame->LoadInstance(dtmtest::kTag)
            || !frame->Configure(dtmtest::kTag, QStringLiteral("maintenance"))
            || !frame->SetCommunication(dtmtest::kTag, loopbacktest::LocalAddress(port))) {
            why = frame->LastError();
            return false;
        }
        Watch();
        QTest::qWait(0);
        return true;
    }

    Values Shown()
    {
        QString document;
        EXPECT_TRUE(frame->GetParameters(dtmtest::kTag, document)) << frame->LastError().toStdString();
        return DocumentValues(document);
    }

    static Memory Snapshot(const sim::DeviceParameters& memory, const QStringList& names)
    {
        Memory values;
        for (const QString& name : names)
            values.insert(name, memory.value(name));
        return values;
    }

    // The items whose value changed between two snapshots.
    QStringList Changed(const Memory& before, const Memory& after) const
    {
        QStringList changed;
        const auto description = manager->GetDescription();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const applet::DescObject* object = description->FindObject(it.key());
            // A text's trailing blanks are the padding of its field, no part of it.
            const bool text = object && (object->type == applet::ItemType::Text || object->type == applet::ItemType::PackedAscii);
            if (object && !applet::ItemValue::Equal(object->type, it.value(), after.value(it.key()))
                && (!text || it.value().toString().trimmed() != after.value(it.key()).toString().trimmed()))
                changed << QStringLiteral("%1 %2 -> %3")
                               .arg(it.key(), applet::ItemValue::ToText(object->type, it.value()),
                                    applet::ItemValue::ToText(object->type, after.value(it.key())));
        }
        return changed;
    }

    QString DeviceText(const sim::DeviceParameters& memory, const QString& name) const
    {
        const applet::DescObject* object = manager->GetDescription()->FindObject(name);
        return object ? applet::ItemValue::ToText(object->type, memory.value(name)) : QString();
    }

    // A download that ran to its end; its success.
    bool DownloadEnded(const QString& id, bool& success)
    {
        if (!Dtm()->DownloadRequest(id, QString()))
            return false;
        const QString ended = QStringLiteral("OnDownloadFinished(%1, ").arg(id);
        if (!WaitUntil([&] { return !frame->Events().Texts().filter(ended).isEmpty(); }))
            return false;
        success = frame->Events().Texts().filter(ended).first().endsWith(QStringLiteral("True)"));
        return Unlocked();
    }

    // Values drawn into a device's memory as the device itself takes them:
    // a value it refuses changes nothing. A unit is not drawn (the device
    // converts what is given in it as its unit changes), nor a number the
    // description gives no range for (the device keeps its ranges apart by
    // its own limits).
    void DrawIntoMemory(const sim::DeviceState& device, sim::DeviceParameters& memory, Drawer& drawer,
                        const QStringList& names, double chance)
    {
        const auto description = manager->GetDescription();
        for (const QString& name : names) {
            const applet::DescObject* object = description->FindObject(name);
            if (!object || !drawer.Coin(chance))
                continue;
            const QString text = drawer.Value(*description, *object, DeviceText(memory, name), Draw{});
            QVariant value;
            if (!text.isEmpty() && applet::ItemValue::FromText(object->type, object->size, text, value))
                memory.set(name, value);
        }
        // What the device shows of its own state (the flow block's mode, the
        // totaliser) it shows as it is, whatever was drawn.
        sim::publishObeyedItems(device, memory);
    }
};

} // namespace drawntest
