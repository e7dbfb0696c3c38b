#pragma once
// The one check a value passes on its way into a dataset, whatever brings it
// (a page edit, a dataset or project file, a frame's parameters, a default
// dataset): it must fit its item's type and size, the range and enumeration
// its description gives, the calendar for a date, and the field of the record
// that carries it to the device. A text that travels as packed ASCII is held
// in upper case, as the device holds it. Sans-I/O.
#include <QString>
#include <QVariant>

namespace applet {

class AppletItem;
class Description;

namespace ValueAdmission {

// The stored form of text for the item; false with the reason (without the
// item's name) when it does not fit. A number is taken in decimals only,
// without blanks around it, and whole for an item of whole numbers.
// description may be null: then only the item's type and size are checked.
bool FromText(const Description* description, const AppletItem& item, const QString& text, QVariant& stored,
              QString& why);

// Why a value does not fit, as data: the check it failed, and the bounds
// of the item's range (texts, empty for no bound) where that was the range.
struct Unfit {
    enum class Cause { None, NotFinite, NotADate, OutOfRange, NotInList, NotCarried };
    Cause cause = Cause::None;
    QString minimum;
    QString maximum;
};

// Whether a value in stored form fits the item (range, enumeration, date,
// the field that carries it); false with the reason, and in `unfit`, when
// given, the check it failed.
bool Fits(const Description* description, const AppletItem& item, const QVariant& stored, QString& why,
          Unfit* unfit = nullptr);

// A text as a message quotes it: whole up to 40 characters, else its first
// 40 and an ellipsis.
QString Shortened(const QString& text);

// A stored item's name as a message names it: shortened as above, and in
// quotes when a blank begins or ends it, so that the blank shows.
QString ShownName(const QString& name);

// What a refusal tells: "the value 'TEXT' of NAME does not fit the item: WHY";
// a text of more than 40 characters is quoted by its first 40, once.
QString Refusal(const QString& itemName, const QString& text, const QString& why);

} // namespace ValueAdmission
} // namespace applet
