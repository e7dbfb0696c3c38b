#include "platform/applet/ValueAdmission.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/Description.h"
#include "platform/applet/ItemValue.h"
#include "platform/applet/ValueEncoding.h"
#include <QDate>
#include <cmath>

namespace applet::ValueAdmission {

namespace {

bool Refuse(QString& why, const QString& reason)
{
    why = reason;
    return false;
}

bool IsNumber(ItemType type)
{
    return type == ItemType::Int || type == ItemType::Unsigned || type == ItemType::Enumerated
        || type == ItemType::Float;
}

QString Bound(const std::optional<double>& bound)
{
    return bound ? ItemValue::FloatText(static_cast<float>(*bound)) : QStringLiteral("-");
}

bool InEnumeration(const Description& description, const DescObject& object, const QVariant& stored, QString& why)
{
    const DescEnumeration* enumeration = object.enumeration.isEmpty()
                                             ? nullptr
                                             : description.FindEnumeration(object.enumeration);
    if (!enumeration || enumeration->entries.isEmpty())
        return true;
    const double code = ItemValue::ToNumber(object.type, stored);
    for (const DescEnumEntry& entry : enumeration->entries)
        if (entry.value == code)
            return true;
    return Refuse(why, QStringLiteral("%1 is no entry of the list %2").arg(code).arg(enumeration->name));
}

bool RealDate(const QVariant& stored, QString& why)
{
    const QByteArray bytes = stored.toByteArray();
    if (bytes == QByteArray(3, '\0')) // left unset by the device
        return true;
    if (bytes.size() == 3
        && QDate(1900 + static_cast<uint8_t>(bytes[2]), static_cast<uint8_t>(bytes[1]), static_cast<uint8_t>(bytes[0]))
               .isValid())
        return true;
    return Refuse(why, QStringLiteral("%1 is no day of the calendar").arg(ItemValue::ToText(ItemType::HartDate, stored)));
}

// Whether the record field that carries the item can carry the value, as
// the record encoder will put it.
bool Carried(const FieldLayout& field, const AppletItem& item, const QVariant& stored, QString& why)
{
    FieldLayout alone = field;
    alone.offset = 0;
    QByteArray scratch(alone.length, '\0');
    QString reason;
    if (ValueEncoding::Encode(alone, item.Type(), stored, scratch, &reason))
        return true;
    return Refuse(why, QStringLiteral("the device cannot take it: %1").arg(reason));
}

// A number is taken only as it is written: in decimals, without blanks
// around it, and whole where the item holds whole numbers. Reading "0x10" as
// 16 or rounding 1.5 to 2 would store a value the user never gave.
bool PlainNumber(ItemType type, const QString& text, QString& why)
{
    if (text != text.trimmed())
        return Refuse(why, QStringLiteral("blanks around a number are not taken"));
    const QString digits = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return Refuse(why, QStringLiteral("only a decimal number is taken"));
    if (type == ItemType::Float)
        return true;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && std::isfinite(number) && number != std::trunc(number))
        return Refuse(why, QStringLiteral("the item holds whole numbers only"));
    return true;
}

// The first characters of a long text stand for it in a refusal.
constexpr qsizetype kQuotedCharacters = 40;

} // namespace

bool Fits(const Description* description, const AppletItem& item, const QVariant& stored, QString& why, Unfit* unfit)
{
    Unfit found;
    const auto refuse = [&](Unfit::Cause cause) {
        found.cause = cause;
        if (unfit)
            *unfit = found;
        return false;
    };
    if (item.Type() == ItemType::Float && !std::isfinite(stored.value<float>())) {
        Refuse(why, QStringLiteral("%1 is no finite number").arg(ItemValue::FloatText(stored.value<float>())));
        return refuse(Unfit::Cause::NotFinite);
    }
    if (item.Type() == ItemType::HartDate && !RealDate(stored, why))
        return refuse(Unfit::Cause::NotADate);
    if (!description)
        return true;
    const DescObject* object = description->FindObject(item.Name());
    if (object && object->dateText && !stored.toString().isEmpty()) {
        QVariant date;
        if (!ItemValue::FromText(ItemType::HartDate, 3, stored.toString(), date, &why))
            return refuse(Unfit::Cause::NotADate);
    }
    if (object && IsNumber(item.Type())) {
        if (!object->InRange(ItemValue::ToNumber(item.Type(), stored))) {
            Refuse(why, QStringLiteral("%1 lies outside its range %2 to %3")
                            .arg(ItemValue::ToText(item.Type(), stored), Bound(object->minimum), Bound(object->maximum)));
            found.minimum = object->minimum ? Bound(object->minimum) : QString();
            found.maximum = object->maximum ? Bound(object->maximum) : QString();
            return refuse(Unfit::Cause::OutOfRange);
        }
        if (item.Type() == ItemType::Enumerated && !InEnumeration(*description, *object, stored, why))
            return refuse(Unfit::Cause::NotInList);
    }
    const FieldLayout* field = description->WireField(item.Name());
    if (field && !Carried(*field, item, stored, why))
        return refuse(Unfit::Cause::NotCarried);
    return true;
}

bool FromText(const Description* description, const AppletItem& item, const QString& text, QVariant& stored,
              QString& why)
{
    QString taken = text;
    if (item.Type() == ItemType::Text && description) {
        const FieldLayout* field = description->WireField(item.Name());
        if (field && field->encoding == Encoding::PackedAscii)
            taken = ItemValue::PackedCase(text);
    }
    if (IsNumber(item.Type()) && !PlainNumber(item.Type(), text, why))
        return false;
    QVariant value;
    if (!ItemValue::FromText(item.Type(), item.Size(), taken, value, &why) || !Fits(description, item, value, why))
        return false;
    stored = value;
    return true;
}

QString Shortened(const QString& text)
{
    return text.size() <= kQuotedCharacters ? text : text.left(kQuotedCharacters) + QChar(0x2026);
}

QString ShownName(const QString& name)
{
    return name == name.trimmed() ? Shortened(name) : QLatin1Char('\'') + Shortened(name) + QLatin1Char('\'');
}

QString Refusal(const QString& itemName, const QString& text, const QString& why)
{
    if (text.size() <= kQuotedCharacters)
        return QStringLiteral("the value '%1' of %2 does not fit the item: %3").arg(text, itemName, why);
    // Quoted once, shortened: the reason may name the text again.
    QString reason = why;
    reason.replace(QLatin1Char('\'') + text + QLatin1Char('\''), QStringLiteral("it")).replace(text, QStringLiteral("it"));
    return QStringLiteral("the value '%1' (%2 characters) of %3 does not fit the item: %4")
        .arg(Shortened(text))
        .arg(text.size())
        .arg(itemName, reason);
}

} // namespace applet::ValueAdmission
