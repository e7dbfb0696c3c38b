#include "platform/automation/IniFile.h"
#include "platform/automation/AtomicFile.h"
#include "platform/automation/CheckedFile.h"
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>

namespace automation::IniFile {

namespace {

// A value as the INI reader takes it back: texts quoted (backslash and quote
// escaped), a list as quoted texts separated by ", ".
QString IniText(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // A line break stays inside its line: the reader takes a value's line as the whole value.
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString IniValue(const QVariant& value)
{
    if (value.typeId() != QMetaType::QStringList)
        return IniText(value.toString());
    QStringList texts;
    for (const QString& text : value.toStringList())
        texts << IniText(text);
    return texts.join(QStringLiteral(", "));
}

// Names keep letters, digits and "-_.{}"; anything else is written %XX (or
// %UXXXX beyond Latin-1) as the INI reader expects.
QString IniKey(const QString& key)
{
    QString escaped;
    for (const QChar c : key) {
        if (c.unicode() < 128 && (c.isLetterOrNumber() || QStringLiteral("-_.{}").contains(c)))
            escaped += c;
        else
            escaped += (c.unicode() < 256 ? QStringLiteral("%%1") : QStringLiteral("%U%1"))
                           .arg(c.unicode(), c.unicode() < 256 ? 2 : 4, 16, QLatin1Char('0'))
                           .toUpper();
    }
    return escaped;
}

// Why the value (the text after '=') of a line is cut short: it ends inside
// a quoted text (the INI reader would take the rest of the line as the
// value's end), or, where a value is required, it is empty or ends with a
// list's comma. Empty when it is whole.
QString CutValue(QStringView value, Values values)
{
    bool quoted = false;
    bool escaped = false;
    for (const QChar c : value) {
        if (escaped)
            escaped = false;
        else if (quoted && c == QLatin1Char('\\'))
            escaped = true;
        else if (c == QLatin1Char('"'))
            quoted = !quoted;
    }
    if (quoted)
        return QStringLiteral("ends inside a quoted value");
    if (values == Values::Required) {
        const QStringView given = value.trimmed();
        if (given.isEmpty())
            return QStringLiteral("gives no value after its '='");
        if (given.endsWith(QLatin1Char(',')))
            return QStringLiteral("ends with a comma, before the list's next value");
    }
    return QString();
}

// Why the bytes are no settings file (empty when they are one): UTF-8
// text of [group] lines, key=value lines, comments and blank lines. The
// INI reader itself takes anything, and would turn binary garbage into
// keys, and a value cut short into a shorter value, that a later write
// stores for good.
QString NoSettingsText(const QByteArray& bytes, Values values)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return QStringLiteral("it is not UTF-8 text");
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        for (const QChar c : line)
            if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
                return QStringLiteral("line %1 holds the control character 0x%2")
                    .arg(i + 1)
                    .arg(c.unicode(), 2, 16, QLatin1Char('0'));
        const bool group = line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
        const bool comment = line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'));
        const bool value = line.indexOf(QLatin1Char('=')) > 0;
        if (!line.isEmpty() && !group && !comment && !value)
            return QStringLiteral("line %1 is neither a [group], a key=value nor a comment").arg(i + 1);
        if (value && !group && !comment)
            if (const QString cut = CutValue(QStringView(line).mid(line.indexOf(QLatin1Char('=')) + 1), values);
                !cut.isEmpty())
                return QStringLiteral("line %1 %2").arg(i + 1).arg(cut);
    }
    return QString();
}

} // namespace

bool Read(const QString& path, Entries& entries, QString* error, Values values)
{
    entries.clear();
    if (CheckedFile::Missing(path))
        return true;
    QByteArray bytes;
    if (!CheckedFile::Read(path, kMaxBytes, bytes, error))
        return false;
    if (const QString why = NoSettingsText(bytes, values); !why.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 is no settings file: %2; it is left as it is").arg(path, why);
        return false;
    }
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        entries.insert(key, settings.value(key));
    return true;
}

bool Write(const QString& path, const Entries& entries, QString* error)
{
    // QSettings cannot say whether its own write reached the disk, and it
    // writes through a link: the file is written here.
    QMap<QString, QStringList> groups;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString group = slash < 0 ? QStringLiteral("General") : it.key().left(slash);
        groups[group] << IniKey(it.key().mid(slash + 1)) + QLatin1Char('=') + IniValue(it.value());
    }
    QString text;
    for (auto it = groups.begin(); it != groups.end(); ++it)
        text += QLatin1Char('[') + IniKey(it.key()) + QStringLiteral("]\n") + it.value().join(QLatin1Char('\n'))
                + QStringLiteral("\n\n");
    QDir().mkpath(QFileInfo(path).absolutePath());
    return AtomicFile::Write(path, text.toUtf8(), error);
}

} // namespace automation::IniFile
