#pragma once
// A loaded device or protocol description: header keys, objects (the items),
// enumerations, menu entries, records with their byte layouts, sequences and
// the views the host starts. Names are looked up without regard to case.
// The reader (TdxDescriptionReader) fills it; the parser, the item manager and
// the host read it.
#include "platform/applet/ItemValue.h"
#include "platform/applet/ValueEncoding.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace applet {

// Whether an object is a parameter of the device (a dataset value and a value
// read from the device, persisted in the instance-data store) or a working
// item of the applet (one value).
enum class ObjectScope { Device, Applet };

// Whose value an item holds. The device's own (identification, revisions,
// software specifics, converter time constants, sensor limits and minimum
// spans, calibration and trim values, counters, highest and lowest values,
// measured values, status) is read from the device and shown as read; a
// project never writes it over another device's. The project's is what a
// download gives the device. The description says it for every item (one
// table beside the description); Unknown: a description that does not.
enum class ItemOwner { Unknown, Device, Project };

struct DescObject {
    QString name;
    QString text;            // label
    ItemType type = ItemType::Text;
    int32_t size = 0;
    QString defaultText;     // empty: the type's default
    QString enumeration;     // name of its enumeration, or empty
    ObjectScope scope = ObjectScope::Device;
    bool persistent = true;
    // Why the owner is what it is ("limits", "measured", ...); empty where the description does not say.
    QString kind;
    std::optional<double> minimum;   // the range a device accepts, where one is given
    std::optional<double> maximum;
    // A range the device holds the value within, given in the unit of a
    // fixed code while the value is held in the unit another item names
    // (the flow block's temperature input: its thermometer's range in
    // degrees Celsius, its values in the block's temperature unit). Only
    // a converter judges a value by it; minimum and maximum are then empty.
    struct UnitBounds {
        double lower = 0;
        double upper = 0;
        int32_t unit = 0;       // the code the bounds are given in
        QString unitItem;       // the item whose value is the code of the value's unit
    };
    std::optional<UnitBounds> unitBounds;
    bool dateText = false;           // a text that holds a date, "yyyy-MM-dd" (or nothing)
    ItemOwner owner = ItemOwner::Unknown;

    // A float item holds single precision: a value typed as a bound arrives
    // a little off it, so both are compared at that precision.
    bool InRange(double value) const
    {
        if (type == ItemType::Float) {
            const auto single = static_cast<float>(value);
            return (!minimum || single >= static_cast<float>(*minimum))
                   && (!maximum || single <= static_cast<float>(*maximum));
        }
        return (!minimum || value >= *minimum) && (!maximum || value <= *maximum);
    }
};

// An entry's text in English and, where the description gives one, in
// German; the stored value is always the entry's code.
struct DescEnumEntry {
    int32_t value = 0;
    QString text;
    QString germanText;

    // The text for the user of the country code (49 German, else English);
    // the English text where the entry has no German one.
    QString Text(int32_t countryCode) const
    {
        return countryCode == 49 && !germanText.isEmpty() ? germanText : text;
    }
};

struct DescEnumeration {
    QString name;
    QString text;
    QList<DescEnumEntry> entries;
};

struct DescMenuEntry {
    QString name;
    QString label;
    QString help;
    QString command;         // keyword, optionally a blank and an argument
    int32_t number = 0;
    int32_t state = 3;       // initial menu state: 1 visible, 2 enabled, 4 checked
};

enum class RecordKind { Read, Write, Exchange };

struct DescRecord {
    QString name;
    QString text;
    int32_t command = 0;
    RecordKind kind = RecordKind::Read;
    QList<FieldLayout> request;
    QList<FieldLayout> response;
    int requestLength = 0;   // data bytes of the request
    int responseLength = 0;  // data bytes the response must hold at least
};

enum class SequenceKind { Read, Write };

struct DescSequence {
    QString name;
    QString text;
    SequenceKind kind = SequenceKind::Read;
    QStringList records;
};

struct DescForm {
    QString name;
    QString progId;
};

struct DescHeaderKey {
    QString name;
    QString value;
};

class Description {
public:
    QString path;
    int32_t kind = 0;                 // 1 device, 2 protocol (TdxFileParser kinds)
    QList<DescHeaderKey> header;
    QStringList startViews;           // ProgIDs started with every applet
    QList<DescForm> forms;
    QList<DescObject> objects;
    QList<DescEnumeration> enumerations;
    QList<DescMenuEntry> menu;
    QList<DescRecord> records;
    QList<DescSequence> sequences;

    // Builds the name indexes; call after filling the lists.
    void Index();
    // Tells one indexed state of a description from every other in the
    // process (0 before the first Index): what is built from the lists can
    // be kept by it.
    uint64_t IndexStamp() const { return m_indexStamp; }

    // Each returns null when the name is unknown.
    const QString* HeaderValue(const QString& key) const;
    const DescObject* FindObject(const QString& name) const;
    // The owner of the item of that name (without regard to case); Unknown
    // for a name the description does not hold or an item without owner.
    ItemOwner OwnerOf(const QString& name) const;
    // True for an item that is the device's own.
    bool IsDevicesOwn(const QString& name) const { return OwnerOf(name) == ItemOwner::Device; }
    // Whether the item is of the device's own and holds a value the device
    // keeps as it was set (its identification, construction, revisions,
    // limits, calibration, converter time constants, simulation), not one it
    // measures, counts or reports as its state: a project's other value of it
    // is another device's.
    bool IsDevicesSetting(const QString& name) const;
    const DescEnumeration* FindEnumeration(const QString& name) const;
    const DescRecord* FindRecord(const QString& name) const;
    const DescSequence* FindSequence(const QString& name) const;
    // The step (sequence) a record ran in, where several hold it: among
    // the steps that ran (all, when none of them holds it), the running
    // one, else the one holding most of the records it ran along with (a
    // revision's own step shows by its other records), else the one of
    // fewest records, of equals the later (a part of a chain rather than the
    // whole that repeats it); null when no sequence holds it.
    const DescSequence* StepOf(const QString& record, const QString& running, const QStringList& alongWith,
                               const QStringList& ran = {}) const;
    const DescMenuEntry* FindMenuEntry(const QString& name) const;
    const DescForm* FindForm(const QString& name) const;

    // The name as its lookups compare it: lower case, as QString::toLower
    // makes it. Every item lookup goes through it, so a name of plain ASCII
    // (every name a description holds) is lowered without the Unicode tables,
    // and one already in lower case is shared, not copied.
    static QString Key(const QString& name);

    // The field that carries the item in the records (the first one that
    // does); null when no record carries it.
    const FieldLayout* WireField(const QString& name) const;

private:
    uint64_t m_indexStamp = 0;
    QHash<QString, int> m_objects;
    QHash<QString, int> m_enumerations;
    QHash<QString, int> m_records;
    QHash<QString, int> m_sequences;
    QHash<QString, int> m_menu;
    QHash<QString, int> m_forms;
    QHash<QString, FieldLayout> m_wire;
};

} // namespace applet
