#include "platform/frame/ProjectFolder.h"
#include "platform/automation/CheckedFile.h"
#include "platform/automation/AtomicFile.h"
#include "platform/automation/ComError.h"
#include "platform/frame/PropertyBagFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace frame {

namespace {

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool IsTagCharacter(QChar c)
{
    if (c.unicode() > 127)
        return false;
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')
        || c == QLatin1Char('{') || c == QLatin1Char('}');
}

QString SystemText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Why a folder cannot be made in parent, in words, by the system's error.
struct MkdirReason {
    int number;
    const char* text; // %1: the parent folder
};
constexpr MkdirReason kMkdirReasons[] = {
    {EROFS, "the file system of %1 is mounted read-only"},
    {EACCES, "the folder %1 does not let this user create anything in it"},
    {EPERM, "the folder %1 does not let this user create anything in it"},
    {ENOSPC, "the file system of %1 is full"},
    {EDQUOT, "the disk quota on %1 is used up"},
};

QString MkdirProblem(int number, const QString& parent)
{
    for (const MkdirReason& reason : kMkdirReasons)
        if (reason.number == number)
            return QString::fromLatin1(reason.text).arg(QDir::toNativeSeparators(parent));
    return SystemText(number);
}

// Makes the folder and those above it that are missing; empty, or why not,
// naming the part of the path that stands in the way.
QString MakeFolders(const QString& path)
{
    const QString absolute = QDir(path).absolutePath();
    QString current;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString parent = current.isEmpty() ? QStringLiteral("/") : current;
        current += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(current);
        const QString shown = QDir::toNativeSeparators(current);
        struct stat info {};
        if (::stat(name.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return QStringLiteral("%1 is no folder").arg(shown);
            continue;
        }
        const int number = errno;
        if (number == ELOOP)
            return QStringLiteral("%1 is a link that leads round in a loop").arg(shown);
        if (number != ENOENT)
            return QStringLiteral("%1 cannot be looked at: %2").arg(shown, SystemText(number));
        if (::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            return QStringLiteral("%1 is a link that leads nowhere (to %2)")
                .arg(shown, QDir::toNativeSeparators(QFile::symLinkTarget(current)));
        if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST)
            return MkdirProblem(errno, parent);
    }
    return QString();
}

} // namespace

ProjectFolder::ProjectFolder(QString path) : m_path(QDir::cleanPath(std::move(path))) {}

bool ProjectFolder::Ensure(QString* error) const
{
    if (m_path.isEmpty()) {
        SetError(error, QStringLiteral("No project folder given"));
        return false;
    }
    const QString problem = MakeFolders(m_path);
    if (problem.isEmpty())
        return true;
    SetError(error, QStringLiteral("Cannot create the project folder %1: %2").arg(m_path, problem));
    return false;
}

bool ProjectFolder::IsValidSystemTag(const QString& systemTag)
{
    if (systemTag.isEmpty() || systemTag.size() > 64 || systemTag.startsWith(QLatin1Char('.')))
        return false;
    for (QChar c : systemTag)
        if (!IsTagCharacter(c))
            return false;
    return true;
}

bool ProjectFolder::CheckTag(const QString& systemTag, QString* error) const
{
    if (IsValidSystemTag(systemTag))
        return true;
    SetError(error, QStringLiteral("Invalid system tag '%1'").arg(systemTag));
    return false;
}

QString ProjectFolder::InstanceFile(const QString& systemTag) const
{
    return m_path + QLatin1Char('/') + systemTag + kInstanceSuffix;
}

bool ProjectFolder::HasInstance(const QString& systemTag) const
{
    return IsValidSystemTag(systemTag) && QFileInfo(InstanceFile(systemTag)).isFile();
}

QStringList ProjectFolder::Leftovers(const QString& systemTag) const
{
    return IsValidSystemTag(systemTag) ? automation::AtomicFile::Leftovers(InstanceFile(systemTag)) : QStringList();
}

bool ProjectFolder::CheckInstanceFile(const QString& systemTag, QString* error) const
{
    if (!CheckTag(systemTag, error))
        return false;
    const QString path = InstanceFile(systemTag);
    const QString irregular = automation::CheckedFile::Irregular(path);
    if (irregular.isEmpty())
        return true;
    SetError(error, QStringLiteral("%1 is %2, not a stored instance: it is neither read nor replaced")
                        .arg(QDir::toNativeSeparators(path), irregular));
    return false;
}

bool ProjectFolder::StoreInstance(const QString& systemTag, const automation::PropertyBag& bag, QString* error) const
{
    if (!CheckInstanceFile(systemTag, error) || !Ensure(error))
        return false;
    const QString path = InstanceFile(systemTag);
    QByteArray bytes;
    try {
        bytes = PropertyBagFile::ToBytes(bag);
    } catch (const automation::ComError& e) {
        SetError(error, QStringLiteral("Cannot store %1: %2").arg(path, e.description()));
        return false;
    }
    return automation::AtomicFile::Write(path, bytes, error);
}

bool ProjectFolder::LoadInstance(const QString& systemTag, automation::PropertyBag& bag, QString* error) const
{
    if (!CheckTag(systemTag, error))
        return false;
    const QString path = InstanceFile(systemTag);
    QByteArray bytes;
    QString reason;
    if (!automation::CheckedFile::Read(path, PropertyBagFile::kMaxFileSize, bytes, &reason)) {
        SetError(error, QStringLiteral("Cannot read the stored instance %1").arg(reason));
        return false;
    }
    automation::PropertyBag loaded;
    try {
        PropertyBagFile::FromBytes(bytes, loaded);
    } catch (const automation::ComError& e) {
        SetError(error, QStringLiteral("%1: %2").arg(path, e.description()));
        return false;
    }
    bag = loaded;
    return true;
}

bool ProjectFolder::RemoveInstance(const QString& systemTag, QString* error) const
{
    if (!CheckTag(systemTag, error))
        return false;
    const QString path = InstanceFile(systemTag);
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return true;
    SetError(error, QStringLiteral("Cannot remove %1").arg(path));
    return false;
}

QStringList ProjectFolder::Instances() const
{
    QStringList tags;
    const QStringList files =
        QDir(m_path).entryList({QLatin1Char('*') + kInstanceSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString tag = name.left(name.size() - kInstanceSuffix.size());
        if (IsValidSystemTag(tag))
            tags.append(tag);
    }
    return tags;
}

bool ProjectFolder::BulkDataFolder(const QString& systemTag, QString& folder, QString* error) const
{
    if (!CheckTag(systemTag, error))
        return false;
    folder = m_path + QLatin1Char('/') + kBulkDataFolder + QLatin1Char('/') + systemTag + QLatin1Char('/');
    return true;
}

} // namespace frame
