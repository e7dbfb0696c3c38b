#include "programs/trivex-frame/EnteredValues.h"
#include "corvane/rules/TwinItems.h"
#include "platform/applet/ValueAdmission.h"
#include <QLocale>
#include <QMap>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace entered {

namespace {

constexpr double kSinglePrecision = 1e-6;

// The variables of a parameter document by name, each with its display
// text; empty for a document that does not parse.
QMap<QString, QString> Values(const QString& document)
{
    QMap<QString, QString> values;
    QXmlStreamReader reader(document);
    QString variable;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("DtmVariable"))
            variable = reader.attributes().value(QLatin1String("name")).toString();
        else if (name == QLatin1String("Display") && !variable.isEmpty() && !values.contains(variable))
            values.insert(variable, reader.attributes().value(QLatin1String("string")).toString());
    }
    return reader.hasError() ? QMap<QString, QString>() : values;
}

bool Same(const QString& stored, const QString& held)
{
    if (stored == held)
        return true;
    bool storedIsNumber = false;
    bool heldIsNumber = false;
    const double a = QLocale::c().toDouble(stored, &storedIsNumber);
    const double b = QLocale::c().toDouble(held, &heldIsNumber);
    return storedIsNumber && heldIsNumber && std::fabs(a - b) <= kSinglePrecision * std::max(1.0, std::fabs(b));
}

QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + applet::ValueAdmission::Shortened(text) + QLatin1Char('\'');
}

} // namespace

QList<Change> Changes(const QString& stored, const QString& held)
{
    QList<Change> changes;
    const QMap<QString, QString> heldValues = Values(held);
    const QMap<QString, QString> storedValues = Values(stored);
    for (auto it = storedValues.cbegin(); it != storedValues.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("&&")) || !heldValues.contains(it.key()))
            continue;
        const QString& now = heldValues[it.key()];
        if (!Same(it.value(), now))
            changes.append({it.key(), it.value(), now});
    }
    return changes;
}

QString Line(const Change& change)
{
    return QStringLiteral("%1 is %2 in the project, not %3 as stored").arg(change.item, Quoted(change.held),
                                                                            Quoted(change.stored));
}

QStringList Unmatched(const QString& stored, const QString& held)
{
    const QMap<QString, QString> heldValues = Values(held);
    const QMap<QString, QString> storedValues = Values(stored);
    QStringList lines;
    if (heldValues.isEmpty() || storedValues.isEmpty())
        return lines;
    for (auto it = storedValues.cbegin(); it != storedValues.cend(); ++it)
        if (!it.key().startsWith(QLatin1String("&&")) && !heldValues.contains(it.key()))
            lines << QStringLiteral("%1 is no item of this device's description: ignored")
                         .arg(applet::ValueAdmission::ShownName(it.key()));
    for (auto it = heldValues.cbegin(); it != heldValues.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("&&")) || storedValues.contains(it.key()))
            continue;
        // A twin the file holds gives the item its value; else the device keeps its own.
        const twins::TwinPair* pair = twins::FindPair(it.key());
        const QString twin = !pair ? QString()
                             : it.key().compare(QLatin1String(pair->standard), Qt::CaseInsensitive) == 0
                                 ? QLatin1String(pair->block)
                                 : QLatin1String(pair->standard);
        lines << (storedValues.contains(twin)
                      ? QStringLiteral("%1 is missing from the stored project: it takes the value of %2").arg(it.key(), twin)
                      : QStringLiteral("%1 is missing from the stored project").arg(it.key()));
    }
    return lines;
}

} // namespace entered
