#pragma once
// The measuring ranges as values enter the dataset (a project opened, a
// dataset file loaded): a range whose two ends are one value has no span, so
// no device takes it and no rule can give it one without turning it round
// (the lower end moved above the upper is a reversed output). Such a range
// is refused as it enters, by the names of its items, as is one that the
// rules can only keep within the sensor limits by turning it round.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace applet {
class clsAppletItemManager;
}
class IChangeUnitValue;

namespace EnteredRanges {

// The first range the dataset holds without a span: its end items, their
// texts as shown and the unit in words; none when every range has one.
// Items the variant's description lacks are not checked.
struct Spanless {
    QString low, high;
    QString lowText, highText;
    QString unit;
};
std::optional<Spanless> FindSpanless(applet::clsAppletItemManager& manager);
// The range without a span in words, with its items, values and unit.
QString Text(const Spanless& range);

// Why the dataset's ranges cannot be taken, in words; "" when every range has a span.
QString Refusal(applet::clsAppletItemManager& manager);

// The ends of each range (the measuring ranges, and the flow block's input
// limits that the same values bound) as the dataset holds them (texts as shown), and the
// values of the device's own that bound it (its sensor limits, minimum span
// and their units, one text per range), taken before or after the rules ran
// over values that enter.
struct Snapshot {
    QStringList low, high, units, bounds;
};
Snapshot Take(applet::clsAppletItemManager& manager);

// A range given back: its two end items, the ends it takes again (texts as
// shown), their unit in words, and the whole fact in words for the trace
// and the command line, naming the values of the device's own that differ.
struct GivenBack {
    QString low, high;
    QString lowText, highText;
    QString unit;
    QString line;
    // Each value of the device's own the range is judged by that this
    // device holds otherwise: item, this device's value, the one before.
    struct Judged {
        QString item, now, before;
    };
    QList<Judged> judgedBy;
};

// The ranges the rules set otherwise as the values entered, judged by
// values of the device's own that the connected device holds otherwise
// (its answers where it gave them, else the dataset's): each range the
// rules left as they set it takes its ends again as they entered, so that
// the device's own values judge it, not another device's; one for each
// range given back. A range whose unit the rules set otherwise as it
// entered takes its entered ends converted into the unit it holds now (with
// converter): the same pressures, never the same numbers in another unit.
QList<GivenBack> GiveBack(applet::clsAppletItemManager& manager, const Snapshot& entered, const Snapshot& ruled,
                          IChangeUnitValue& converter);

// The unit item of a range's end (its low or its high item) or of another
// value given in the range's unit (a substitute value),
// "" for every other item: the number means nothing without it.
QString UnitItemOf(const QString& end);

// A code of the unit item in words (its enumeration entry's text), else the code.
QString UnitText(const applet::clsAppletItemManager& manager, const QString& unitItem, const QString& code);

// Why the ranges cannot be taken after the rules ran over them: a range
// that entered upright (or reversed) and that the rules turned round or
// left without a span, such as one lying wholly beyond a sensor limit in
// its unit, named with its entered ends and what the rules made of them;
// "" when none turned.
QString TurnedRound(applet::clsAppletItemManager& manager, const Snapshot& entered);

} // namespace EnteredRanges
