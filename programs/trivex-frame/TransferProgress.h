#pragma once
// Shows a running upload or download on standard error: the sequence and the
// record the device application reports, as one line updated in place on a
// terminal and as plain lines otherwise. How the transfer ended is no part of
// it: the DTM tells that with the transfer's end.
#include "AttachedView.h"
#include <QString>
#include <QTextStream>
#include <cstdint>
#include <map>
#include <memory>

class TransferProgress : public AttachedView {
public:
    TransferProgress(QTextStream& stream, bool terminal, const QString& what);
    ~TransferProgress() override;

    // Ends the line that is updated in place.
    void Finish();

    void NotifyChanged(int32_t lAppletItemHandle, bool bShadowValue, int32_t lStateInfo, int32_t lUserLong,
                       int32_t& result) override;
    using AttachedView::Show;

protected:
    void RegisterItems(int32_t viewHandle) override;

private:
    void Show(const QString& line);

    QTextStream& m_stream;
    bool m_terminal;
    QString m_what;
    std::map<int32_t, QString> m_items; // handle -> item name
    QString m_shown;
    QString m_shownSequence;
    int m_shownWidth = 0;
};
