#include "platform/applet/Description.h"
#include <algorithm>

namespace applet {

namespace {

template <class T>
void IndexList(const QList<T>& list, QHash<QString, int>& index)
{
    index.clear();
    for (int i = 0; i < list.size(); ++i)
        index.insert(Description::Key(list[i].name), i);
}

template <class T>
const T* Lookup(const QList<T>& list, const QHash<QString, int>& index, const QString& name)
{
    const auto it = index.constFind(Description::Key(name));
    return it == index.cend() ? nullptr : &list[*it];
}

} // namespace

QString Description::Key(const QString& name)
{
    const char16_t* const begin = reinterpret_cast<const char16_t*>(name.constData());
    const char16_t* const end = begin + name.size();
    bool upper = false;
    for (const char16_t* c = begin; c != end; ++c) {
        if (*c >= 0x80)
            return name.toLower();
        upper = upper || (*c >= u'A' && *c <= u'Z');
    }
    if (!upper)
        return name;
    QString key(name.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    for (const char16_t* c = begin; c != end; ++c)
        *out++ = (*c >= u'A' && *c <= u'Z') ? static_cast<char16_t>(*c + (u'a' - u'A')) : *c;
    return key;
}

void Description::Index()
{
    static uint64_t lastStamp = 0;
    m_indexStamp = ++lastStamp;
    IndexList(objects, m_objects);
    IndexList(enumerations, m_enumerations);
    IndexList(records, m_records);
    IndexList(sequences, m_sequences);
    IndexList(menu, m_menu);
    IndexList(forms, m_forms);
    m_wire.clear();
    for (const DescRecord& record : records)
        for (const QList<FieldLayout>* layout : {&record.request, &record.response})
            for (const FieldLayout& field : *layout)
                if (!field.item.isEmpty() && !m_wire.contains(Key(field.item)))
                    m_wire.insert(Key(field.item), field);
}

const FieldLayout* Description::WireField(const QString& name) const
{
    const auto it = m_wire.constFind(Key(name));
    return it == m_wire.constEnd() ? nullptr : &it.value();
}

const QString* Description::HeaderValue(const QString& key) const
{
    for (const DescHeaderKey& entry : header)
        if (entry.name.compare(key, Qt::CaseInsensitive) == 0)
            return &entry.value;
    return nullptr;
}

const DescObject* Description::FindObject(const QString& name) const
{
    return Lookup(objects, m_objects, name);
}

bool Description::IsDevicesSetting(const QString& name) const
{
    static const QStringList kChanging{QStringLiteral("measured"), QStringLiteral("minmax"), QStringLiteral("counter"),
                                       QStringLiteral("status")};
    const DescObject* object = FindObject(name);
    return object && object->owner == ItemOwner::Device && !kChanging.contains(object->kind);
}

ItemOwner Description::OwnerOf(const QString& name) const
{
    const DescObject* object = FindObject(name);
    return object ? object->owner : ItemOwner::Unknown;
}

const DescEnumeration* Description::FindEnumeration(const QString& name) const
{
    return Lookup(enumerations, m_enumerations, name);
}

const DescRecord* Description::FindRecord(const QString& name) const
{
    return Lookup(records, m_records, name);
}

const DescSequence* Description::FindSequence(const QString& name) const
{
    return Lookup(sequences, m_sequences, name);
}

const DescSequence* Description::StepOf(const QString& record, const QString& running,
                                        const QStringList& alongWith, const QStringList& ran) const
{
    const auto holds = [](const DescSequence& sequence, const QString& name) {
        return sequence.records.contains(name, Qt::CaseInsensitive);
    };
    // Another revision's step that holds the record too never ran.
    const bool ranOne = std::any_of(sequences.cbegin(), sequences.cend(), [&](const DescSequence& sequence) {
        return holds(sequence, record) && ran.contains(sequence.name, Qt::CaseInsensitive);
    });
    const DescSequence* best = nullptr;
    qsizetype bestShared = -1;
    for (const DescSequence& sequence : sequences) {
        if (!holds(sequence, record) || (ranOne && !ran.contains(sequence.name, Qt::CaseInsensitive)))
            continue;
        if (sequence.name.compare(running, Qt::CaseInsensitive) == 0)
            return &sequence;
        const qsizetype shared = std::count_if(alongWith.cbegin(), alongWith.cend(),
                                               [&](const QString& other) { return holds(sequence, other); });
        if (!best || shared > bestShared || (shared == bestShared && sequence.records.size() <= best->records.size())) {
            best = &sequence;
            bestShared = shared;
        }
    }
    return best;
}

const DescMenuEntry* Description::FindMenuEntry(const QString& name) const
{
    return Lookup(menu, m_menu, name);
}

const DescForm* Description::FindForm(const QString& name) const
{
    return Lookup(forms, m_forms, name);
}

} // namespace applet
