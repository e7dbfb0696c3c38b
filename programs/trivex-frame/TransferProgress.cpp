#include "TransferProgress.h"
#include "FrameWords.h"
#include "platform/applet/clsAppletItemManager.h"

namespace {

const QString kCurrentSequence = QStringLiteral("currentSequence");
const QString kCurrentRecord = QStringLiteral("currentRecord");

} // namespace

TransferProgress::TransferProgress(QTextStream& stream, bool terminal, const QString& what)
    : m_stream(stream), m_terminal(terminal), m_what(what)
{
}

TransferProgress::~TransferProgress() = default;

void TransferProgress::RegisterItems(int32_t lViewHandle)
{
    for (const QString& name : {kCurrentSequence, kCurrentRecord}) {
        int32_t handle = 0;
        int32_t failed = 0;
        m_manager->RegisterItem(name, false, lViewHandle, handle, 0, 0, failed);
        if (failed == 0)
            m_items[handle] = name;
    }
}

void TransferProgress::NotifyChanged(int32_t lAppletItemHandle, bool, int32_t, int32_t, int32_t& result)
{
    result = 0;
    const auto it = m_items.find(lAppletItemHandle);
    if (!m_manager || it == m_items.end())
        return;
    const QString sequence = Text(kCurrentSequence);
    if (sequence.isEmpty())
        return;
    const QString record = Text(kCurrentRecord);
    if (record.isEmpty() && sequence == m_shownSequence)
        return; // between two records of the same sequence
    m_shownSequence = sequence;
    using framewords::Words;
    Show(record.isEmpty() ? framewords::Say(Words::Progress).arg(m_what, sequence)
                          : framewords::Say(Words::ProgressRecord).arg(m_what, sequence, record));
}

void TransferProgress::Show(const QString& line)
{
    if (line == m_shown)
        return;
    m_shown = line;
    if (m_terminal) {
        const int pad = qMax(0, m_shownWidth - static_cast<int>(line.size()));
        m_stream << '\r' << line << QString(pad, QLatin1Char(' '));
        m_stream.flush();
        m_shownWidth = static_cast<int>(line.size());
    } else {
        m_stream << "  " << line << Qt::endl;
    }
}

void TransferProgress::Finish()
{
    if (m_terminal && m_shownWidth > 0)
        m_stream << Qt::endl;
    m_shownWidth = 0;
    m_shown.clear();
}
