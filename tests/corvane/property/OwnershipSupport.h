#pragma once
// Whose a value is, as the tests read it: the description's table of owners
// says it; for an item it gives no owner, the project's when a write record
// of a download sequence carries it (the download gives it to the device),
// else the device's own (read and shown, never written over the device's).
#include "platform/applet/Description.h"

namespace ownershiptest {

inline bool CarriedBy(const applet::Description& description, const applet::DescSequence& sequence, const QString& item)
{
    for (const QString& recordName : sequence.records) {
        const applet::DescRecord* record = description.FindRecord(recordName);
        if (!record || record->kind == applet::RecordKind::Read)
            continue;
        for (const applet::FieldLayout& field : record->request)
            if (field.item.compare(item, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// The sequences that write a dataset to the device.
inline bool IsDownloadSequence(const applet::DescSequence& sequence)
{
    return sequence.kind == applet::SequenceKind::Write
           && (sequence.name.startsWith(QLatin1String("download"), Qt::CaseInsensitive)
               || sequence.name.compare(QLatin1String("SetUserCurve"), Qt::CaseInsensitive) == 0);
}

inline bool IsProjectsOwn(const applet::Description& description, const QString& item)
{
    if (const applet::ItemOwner owner = description.OwnerOf(item); owner != applet::ItemOwner::Unknown)
        return owner == applet::ItemOwner::Project;
    for (const applet::DescSequence& sequence : description.sequences)
        if (IsDownloadSequence(sequence) && CarriedBy(description, sequence, item))
            return true;
    return false;
}

} // namespace ownershiptest
