#include "platform/applet/SubItemName.h"

namespace applet::SubItemName {

namespace {

struct MarkerRow {
    SubItemKind kind;
    const char* marker;
};

// Longer markers first, so that "&&Record_Response_Control&&" is not taken
// for "&&Record_Response&&".
constexpr std::array<MarkerRow, 8> kMarkers{{
    {SubItemKind::RecordResponseControl, "&&Record_Response_Control&&"},
    {SubItemKind::SequenceProgress, "&&Sequence_Progress&&"},
    {SubItemKind::SequenceControl, "&&Sequence_Control&&"},
    {SubItemKind::RecordResponse, "&&Record_Response&&"},
    {SubItemKind::SequenceState, "&&Sequence_State&&"},
    {SubItemKind::RecordState, "&&Record_State&&"},
    {SubItemKind::ObjectLimit, "&&ObjectLimit&&"},
    {SubItemKind::MenuState, "&&Menu_State&&"},
}};

} // namespace

QString Marker(SubItemKind kind)
{
    for (const MarkerRow& row : kMarkers)
        if (row.kind == kind)
            return QString::fromLatin1(row.marker);
    return QString();
}

QString Compose(SubItemKind kind, const QString& owner)
{
    for (const MarkerRow& row : kMarkers)
        if (row.kind == kind)
            return QLatin1String(row.marker) + owner;
    return owner;
}

bool StartsWithMarker(const QString& name, SubItemKind kind)
{
    for (const MarkerRow& row : kMarkers)
        if (row.kind == kind)
            return name.startsWith(QLatin1String(row.marker));
    return false;
}

SubItemKind Parse(const QString& name, QString& owner)
{
    owner.clear();
    const qsizetype length = name.size();
    const auto ampersands = [&name](qsizetype at) {
        return name.at(at) == QLatin1Char('&') && name.at(at + 1) == QLatin1Char('&');
    };
    // Every marker begins and ends with "&&": a name with neither end so
    // carries none (the names of the description's own items).
    if (length < 4 || (!ampersands(0) && !ampersands(length - 2)))
        return SubItemKind::None;
    for (const MarkerRow& row : kMarkers) {
        const QLatin1String marker(row.marker);
        const qsizetype size = marker.size();
        if (length <= size)
            continue;
        // Compared only where the name has the marker's closing or opening "&&".
        if (ampersands(size - 2) && name.startsWith(marker, Qt::CaseInsensitive)) {
            owner = name.mid(size);
            return row.kind;
        }
        if (ampersands(length - size) && name.endsWith(marker, Qt::CaseInsensitive)) {
            owner = name.left(name.size() - marker.size());
            return row.kind;
        }
    }
    return SubItemKind::None;
}

const std::array<SubItemKind, 8>& AllKinds()
{
    static const std::array<SubItemKind, 8> kinds{
        SubItemKind::SequenceState,  SubItemKind::SequenceControl,      SubItemKind::SequenceProgress,
        SubItemKind::RecordState,    SubItemKind::RecordResponse,       SubItemKind::RecordResponseControl,
        SubItemKind::ObjectLimit,    SubItemKind::MenuState,
    };
    return kinds;
}

} // namespace applet::SubItemName
