#include "programs/trivex-frame/EnteredValues.h"
#include "programs/trivex-frame/FrameWords.h"
#include "corvane/rules/EnteredRanges.h"
#include "mvtrivexhelper/clsChangeUnitValue.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/ItemValue.h"
#include "platform/applet/ValueAdmission.h"
#include "platform/applet/clsAppletItemManager.h"
#include <QLocale>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace entered {

namespace {

constexpr double kSinglePrecision = 1e-6;
// Up to this many items a stored project lacks are named one line each.
constexpr qsizetype kMissingNamedEach = 20;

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

// Whether the number stored in the unit stored is the one held in the unit held.
bool SameInUnits(IChangeUnitValue& converter, const QString& stored, const QString& storedUnit, const QString& held,
                 const QString& heldUnit)
{
    bool numbers = true;
    bool isNumber = false;
    const double value = QLocale::c().toDouble(stored, &isNumber);
    numbers = numbers && isNumber;
    const int from = QLocale::c().toInt(storedUnit, &isNumber);
    numbers = numbers && isNumber;
    const int to = QLocale::c().toInt(heldUnit, &isNumber);
    numbers = numbers && isNumber;
    return numbers && Same(QString::number(converter.ChangeUnitValue(value, from, to), 'g', 9), held);
}

} // namespace

Values Read(const QString& document)
{
    Values values;
    QXmlStreamReader reader(document);
    QString variable;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("DtmVariable")) {
            variable = reader.attributes().value(QLatin1String("name")).toString();
        } else if (name == QLatin1String("Display") && !variable.isEmpty() && !values.texts.contains(variable)) {
            values.texts.insert(variable, reader.attributes().value(QLatin1String("string")).toString());
            values.names.append(variable);
        }
    }
    if (reader.hasError())
        return Values();
    std::sort(values.names.begin(), values.names.end());
    return values;
}

QList<Change> Changes(const Values& stored, const Values& held,
                      const std::shared_ptr<applet::clsAppletItemManager>& manager)
{
    std::shared_ptr<clsChangeUnitValue> converter;
    QList<Change> changes;
    for (const QString& name : stored.names) {
        const auto found = held.texts.constFind(name);
        if (name.startsWith(QLatin1String("&&")) || found == held.texts.cend())
            continue;
        const QString was = stored.texts.value(name);
        const QString& now = *found;
        Change change{name, was, now, QString(), QString()};
        const QString unit = EnteredRanges::UnitItemOf(name);
        const QString storedUnit = stored.texts.value(unit);
        const QString heldUnit = held.texts.value(unit);
        const bool unitChanged = manager && !unit.isEmpty() && !storedUnit.isEmpty() && !heldUnit.isEmpty()
                                 && !Same(storedUnit, heldUnit);
        if (unitChanged) {
            change.storedUnit = EnteredRanges::UnitText(*manager, unit, storedUnit);
            change.heldUnit = EnteredRanges::UnitText(*manager, unit, heldUnit);
            if (!converter) {
                converter = std::make_shared<clsChangeUnitValue>();
                converter->Register(manager);
            }
            if (Same(was, now) && SameInUnits(*converter, was, storedUnit, now, heldUnit))
                continue;
        }
        if (unitChanged || !Same(was, now))
            changes.append(change);
    }
    return changes;
}

QString Line(const Change& change)
{
    if (!change.heldUnit.isEmpty())
        return framewords::Say(framewords::Words::ChangedWithUnit)
            .arg(change.item, Quoted(change.held), change.heldUnit, Quoted(change.stored), change.storedUnit);
    return framewords::Say(framewords::Words::Changed).arg(change.item, Quoted(change.held), Quoted(change.stored));
}

QStringList Unmatched(const Values& stored, const applet::clsAppletItemManager& manager)
{
    QStringList lines;
    if (stored.names.isEmpty())
        return lines;
    // Looked up once: a file may hold tens of thousands of unknown items.
    const QString noItem = framewords::Say(framewords::Words::NoItem);
    for (const QString& name : stored.names) {
        const applet::AppletItem* item = manager.Item(manager.HandleOf(name));
        if (!name.startsWith(QLatin1String("&&")) && (!item || !item->IsPersistent() || item->Name() != name))
            lines << noItem.arg(applet::ValueAdmission::ShownName(name));
    }
    if (manager.HoldsOnlyDefaults()) {
        lines << framewords::Say(framewords::Words::OnlyDefaults);
        return lines;
    }
    QStringList missing;
    QStringList names;
    for (int32_t handle = 1; handle <= manager.ItemCount(); ++handle) {
        const applet::AppletItem* item = manager.Item(handle);
        if (!item->IsPersistent() || item->Name().startsWith(QLatin1String("&&")) || stored.texts.contains(item->Name()))
            continue;
        // A twin the file holds gives the item its value; else the device keeps its own.
        const applet::AppletItem* twin =
            item->Source().kind == applet::ValueSource::Twin ? manager.Item(item->Source().cause) : nullptr;
        names << item->Name();
        missing << (twin ? framewords::Say(framewords::Words::MissingTakesTwin).arg(item->Name(), twin->Name())
                         : framewords::Say(framewords::Words::Missing).arg(item->Name()));
    }
    // A file that lacks most of the description (a new project with a few
    // values of the user's) is named in one line, not item by item.
    if (missing.size() > kMissingNamedEach) {
        lines << framewords::Say(framewords::Words::ManyMissing)
                     .arg(missing.size())
                     .arg(names.first(kMissingNamedEach).join(QStringLiteral(", ")))
                     .arg(missing.size() - kMissingNamedEach);
        return lines;
    }
    return lines + missing;
}

QStringList SourceLines(const applet::clsAppletItemManager& manager)
{
    QStringList lines;
    for (int32_t handle = 1; handle <= manager.ItemCount(); ++handle) {
        const applet::AppletItem* item = manager.Item(handle);
        if (!item || !item->IsPersistent())
            continue;
        const applet::ItemSource& source = item->Source();
        QString from = applet::SourceName(source.kind);
        if (const applet::AppletItem* cause = manager.Item(source.cause))
            from += QLatin1Char(' ') + cause->Name();
        lines << QStringLiteral("%1\t%2\t%3").arg(item->Name(), from,
                                                 applet::ItemValue::ToText(item->Type(), item->Value(), item->Style()));
    }
    return lines;
}

} // namespace entered
