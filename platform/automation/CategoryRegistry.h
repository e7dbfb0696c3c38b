#pragma once
// Component categories: a category has a description; a class may be marked as
// implementing categories. Kept in an INI file under the user's config folder.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace automation {

class CategoryRegistry {
public:
    // Empty path: "<config>/Trivex/ComponentCategories.ini".
    explicit CategoryRegistry(QString filePath = QString());

    // Each operation raises ComError for an empty or malformed identifier and
    // when the store cannot be written; nothing is changed then.
    void RegisterCategory(const QString& categoryId, const QString& description);
    void RegisterClassImplCategory(const QString& classId, const QString& categoryId);
    void UnRegisterClassImplCategory(const QString& classId, const QString& categoryId);

    // Between BeginChanges and CommitChanges the operations above change the
    // store in memory only, and CommitChanges writes all of them at once: a
    // run that changes several marks leaves the old store or the new one,
    // never a part of its changes. BeginChanges reads the store (raising
    // ComError when it cannot); CommitChanges raises ComError when the store
    // cannot be written, the old one staying; DiscardChanges forgets them.
    void BeginChanges();
    void CommitChanges();
    void DiscardChanges();

    QString CategoryDescription(const QString& categoryId) const;
    QStringList CategoriesOfClass(const QString& classId) const;
    QString FilePath() const { return m_filePath; }

    static QString DefaultFilePath();

private:
    QString checkedId(const QString& id, const char* what) const;
    // Every value of the store by its "group/key" name.
    using Entries = QMap<QString, QVariant>;
    Entries load() const;
    // Replaces the store as a whole (AtomicFile): a store that cannot be
    // written keeps its old content and raises ComError. While changes are
    // gathered, they replace the gathered ones instead.
    void store(const Entries& entries);
    void write(const Entries& entries) const;

    QString m_filePath;
    std::optional<Entries> m_pending;
    Entries m_before; // the store as BeginChanges read it
};

} // namespace automation
