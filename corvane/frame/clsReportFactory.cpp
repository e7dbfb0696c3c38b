#include "corvane/frame/clsReportFactory.h"
#include "corvane/frame/ComponentSupport.h"
#include "corvane/rules/Module1.h"
#include "mvtrivexhelper/IDeviceInfo.h"
#include "pioextensions/enmRegMask.h"
#include "platform/applet/AppletHost.h"
#include "platform/applet/AppletResults.h"
#include "platform/applet/AppletStates.h"
#include "platform/applet/AppletTrace.h"
#include "platform/applet/clsAppletItemManager.h"
#include "platform/automation/AtomicFile.h"
#include "platform/automation/CheckedFile.h"
#include "platform/dialogs/DialogService.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

namespace {

const QString kSource = QStringLiteral("clsReportFactory");

// The bus letter of the template names, by IDeviceInfo::CommType; any other
// bus gives an empty letter.
struct BusLetter {
    enmCommType bus;
    const char* letter;
};
constexpr BusLetter kBusLetters[] = {
    {enmCommType::HART, "H"},
    {enmCommType::PROFIBUS, "P"},
    {enmCommType::ff, "F"},
};

QString LetterOf(enmCommType bus)
{
    for (const BusLetter& row : kBusLetters)
        if (row.bus == bus)
            return QString::fromLatin1(row.letter);
    return QString();
}

// The language part of the templates when the country's templates are missing.
const QString kFallbackLanguage = QStringLiteral("001");
// The module part of the main template when the multivariable function is on.
const QString kFlowFunctionModule = QStringLiteral("TC");

// The report's files. Templates are read from the description folder T;
// the page and its copies go to the report folder O. B bus letter, CCC
// country code, L language part (CCC or "001"), M module part.
struct ReportFiles {
    QString probe;          // T + "gv/GV20" + B + CCC + ".htm": templates in language CCC exist
    QString mainTemplate;   // T + "gv/GV" + M + B + L + ".htm"
    QString pidSection;     // T + "gv/GV_PID_" + B + L + ".htm"
    QString userCurveStart; // T + "gv/UserCurveStart" + L + ".htm"
    QString userCurveEnd;   // T + "gv/UserCurveEnd.htm"
    QString page;           // O + "prt_" + CCC + ".htm"
    QString copyNeutral;    // O + "prt_.htm"
    QString copyEnglish;    // O + "prt_001.htm"

    QStringList All() const
    {
        return {probe, mainTemplate, pidSection, userCurveStart, userCurveEnd, page, copyNeutral, copyEnglish};
    }
};

QString ProbePath(const QString& t, const QString& b, const QString& ccc)
{
    return t + QStringLiteral("gv/GV20") + b + ccc + QStringLiteral(".htm");
}

ReportFiles FilesFor(const QString& t, const QString& o, const QString& b, const QString& ccc, const QString& l,
                     const QString& m)
{
    ReportFiles files;
    files.probe = ProbePath(t, b, ccc);
    files.mainTemplate = t + QStringLiteral("gv/GV") + m + b + l + QStringLiteral(".htm");
    files.pidSection = t + QStringLiteral("gv/GV_PID_") + b + l + QStringLiteral(".htm");
    files.userCurveStart = t + QStringLiteral("gv/UserCurveStart") + l + QStringLiteral(".htm");
    files.userCurveEnd = t + QStringLiteral("gv/UserCurveEnd.htm");
    files.page = o + QStringLiteral("prt_") + ccc + QStringLiteral(".htm");
    files.copyNeutral = o + QStringLiteral("prt_.htm");
    files.copyEnglish = o + QStringLiteral("prt_001.htm");
    return files;
}

// A template larger than this is not a report template.
constexpr qint64 kMaxTemplateBytes = 4 * 1024 * 1024;

// Appends the whole template to text; false, with the reason naming the
// file, when it is missing or cannot be read.
bool AppendTemplate(const QString& path, QByteArray& text, QString& reason)
{
    if (automation::CheckedFile::Missing(path)) {
        reason = QStringLiteral("it is not there");
        return false;
    }
    QByteArray bytes;
    if (!automation::CheckedFile::Read(path, kMaxTemplateBytes, bytes, &reason))
        return false;
    text += bytes;
    return true;
}

// The five lines of one user-curve table row: the cells carry the placeholders
// of the curve point's X and Y items.
QByteArray UserCurveRow(int i)
{
    const QString ii = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString cell = QStringLiteral("<TD WIDTH=\"350\"><FONT FACE=\"Arial\" SIZE=\"-1\">#%1%2# %</FONT></TD>");
    const QStringList lines = {
        QStringLiteral("<TR>"),
        QStringLiteral("<TD WIDTH=\"20\"></TD>"),
        cell.arg(QStringLiteral("UserCurveX_"), ii),
        cell.arg(QStringLiteral("UserCurveY_"), ii),
        QStringLiteral("</TR>"),
    };
    QByteArray rows;
    for (const QString& line : lines)
        rows += line.toLatin1() + "\r\n";
    return rows;
}

// The first path of the report longer than kMaxPathLength; empty when all fit.
QString OverLongPath(const ReportFiles& files)
{
    for (const QString& path : files.All())
        if (path.size() > clsReportFactory::kMaxPathLength)
            return path;
    return QString();
}

// The pages of the last build go. Those this build writes again are replaced
// whole by their rename instead: removed first, a viewer of another instance
// on the same description would find no page at all for a moment.
void RemoveOldPages(const QString& folder, const QStringList& replaced)
{
    const QDir out(folder);
    for (const QString& name : out.entryList({QStringLiteral("prt_*.htm")}, QDir::Files))
        if (!replaced.contains(out.filePath(name)) && !QFile::remove(out.filePath(name))
            && QFile::exists(out.filePath(name)))
            applet::AppletTrace::Error(
                QStringLiteral("%1: the old page \"%2\" cannot be removed").arg(kSource, out.filePath(name)));
}

// Writes a page whole or not at all (a temporary file renamed over the old
// one, so a reader never sees half a page); false, with the reason, when it fails.
bool WriteWhole(const QString& path, const QByteArray& text, QString& reason)
{
    return automation::AtomicFile::Write(path, text, &reason);
}

// A message box of the kind "exclamation, OK".
constexpr int kExclamationOk = 48;

} // namespace

clsReportFactory::clsReportFactory() = default;

clsReportFactory::~clsReportFactory()
{
    for (QObject* sender : {static_cast<QObject*>(appPtrbLinType.get()),
                            static_cast<QObject*>(appGenerateHTMLPrintOut.get()),
                            static_cast<QObject*>(seqGetDeviceInfo.get())})
        if (sender)
            disconnect(sender, nullptr, this, nullptr);
}

void clsReportFactory::Register(const std::shared_ptr<IViewEx>& myView)
{
    if (m_registered)
        return;
    m_manager = corvane::RequireManager(myView, kSource);
    deviceInfo = corvane::RegisteredDeviceInfo(m_manager);
    appCountryCode = items.Add(kCountryCode, false, 0);
    appTdxPath = items.Add(kTdxPath, false, 0);
    appPtrbModulType = items.Add(kPtrbModulType, false, 0);
    appPtrbLinType = items.Add(kPtrbLinType, false, 0);
    appGenerateHTMLPrintOut = items.Add(kGenerateHTMLPrintOut, false, 0);
    appPtrbTabActualNumber = items.Add(kPtrbTabActualNumber, false, 0);
    connect(appPtrbLinType.get(), &clsAppItem::ValueChanged2, this, &clsReportFactory::appPtrbLinType_ValueChanged2,
            Qt::UniqueConnection);
    connect(appGenerateHTMLPrintOut.get(), &clsAppItem::ValueChanged2, this,
            &clsReportFactory::appGenerateHTMLPrintOut_ValueChanged2, Qt::UniqueConnection);
    seqGetDeviceInfo = sequences.Add(kGetDeviceInfo, false, 0, REGISTER_STATE);
    connect(seqGetDeviceInfo.get(), &clsSequenceItem::StatusChanged, this,
            &clsReportFactory::seqGetDeviceInfo_StatusChanged, Qt::UniqueConnection);
    items.Register(m_manager);
    sequences.Register(m_manager);
    m_registered = true;
}

void clsReportFactory::UnRegister()
{
    if (!m_registered)
        return;
    items.UnRegister();
    sequences.UnRegister();
    m_registered = false;
}

void clsReportFactory::appGenerateHTMLPrintOut_ValueChanged2(const QString& /*Value*/, bool /*suppressRule*/)
{
    if (!m_registered || appGenerateHTMLPrintOut->UIntValue() != 1)
        return;
    appGenerateHTMLPrintOut->SetStringValue(QStringLiteral("0"));
    if (!CreateGeneralViewTemplate() || (m_outputFolder.isEmpty() && !WritePages())) {
        applet::AppletTrace::Error(
            QStringLiteral("%1: no report page was written; the print viewer is not opened").arg(kSource));
        TellFailure();
        return;
    }
    StartPrintView();
}

void clsReportFactory::appPtrbLinType_ValueChanged2(const QString& /*Value*/, bool /*suppressRule*/)
{
    if (m_registered)
        CreateGeneralViewTemplate();
}

void clsReportFactory::seqGetDeviceInfo_StatusChanged(int32_t sequenceStatus)
{
    if (!m_registered)
        return;
    if (sequenceStatus == applet::SequenceState::AdjustActive) {
        m_getDeviceInfoAdjusting = true;
    } else if (sequenceStatus == applet::SequenceState::Ready && m_getDeviceInfoAdjusting) {
        m_getDeviceInfoAdjusting = false;
        CreateGeneralViewTemplate();
    }
}

void clsReportFactory::StartPrintView()
{
    std::shared_ptr<applet::AppletHost> host;
    m_manager->GetApplet(host);
    if (!host) {
        applet::AppletTrace::Error(QStringLiteral("%1: no applet to open the print viewer").arg(kSource));
        return;
    }
    int32_t result = 0;
    host->StartSingleView(kPrintViewProgId, result);
    if (result != 0)
        applet::AppletTrace::Error(QStringLiteral("%1: the print viewer %2 did not start: %3")
                                       .arg(kSource, kPrintViewProgId, applet::ResultText(result)));
}

QString clsReportFactory::ReportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

bool clsReportFactory::Fail(int32_t textId, const QString& first, const QString& second)
{
    const int16_t country = static_cast<int16_t>(appCountryCode->UIntValue());
    m_failure = Module1::LoadLocalizedText(country, textId).arg(first, second);
    applet::AppletTrace::Error(QStringLiteral("%1: %2").arg(kSource, m_failure));
    return false;
}

void clsReportFactory::TellFailure()
{
    if (m_failure.isEmpty())
        return;
    clsAppItemCollection boxItems;
    Module1::AddMessageBoxItems(boxItems);
    boxItems.Register(m_manager);
    if (Module1::MessageBoxAllowed(boxItems))
        dialogs::DialogService::instance().ShowMessageStyle(m_failure, kExclamationOk, QString());
}

bool clsReportFactory::CreateGeneralViewTemplate()
{
    m_failure.clear();
    // 1. Module, bus and country: errors here end the build.
    const QString m = deviceInfo->MvFunctionEnabled()
                          ? kFlowFunctionModule
                          : QString::number(static_cast<qulonglong>(appPtrbModulType->UIntValue()));
    const QString b = LetterOf(deviceInfo->CommType());
    const QString ccc =
        QStringLiteral("%1").arg(static_cast<qulonglong>(appCountryCode->UIntValue()), 3, 10, QLatin1Char('0'));
    QString t = QDir::fromNativeSeparators(appTdxPath->StringValue());
    if (!t.isEmpty() && !t.endsWith(QLatin1Char('/')))
        t += QLatin1Char('/');

    // 2. The language: the country's templates where they exist, else English.
    QString l = kFallbackLanguage;
    const QString probe = ProbePath(t, b, ccc);
    if (probe.size() <= kMaxPathLength && automation::CheckedFile::Check(probe, kMaxTemplateBytes))
        l = ccc;

    // 4. to 6. The main template, the PID section and the user-curve table:
    // each one the page needs is there, or there is no page.
    const QString folder = ReportFolder();
    const ReportFiles files = FilesFor(t, folder.isEmpty() ? folder : folder + QLatin1Char('/'), b, ccc, l, m);
    if (const QString path = OverLongPath(files); !path.isEmpty())
        return Fail(kTextTemplateMissing, path,
                    QStringLiteral("longer than %1 characters").arg(clsReportFactory::kMaxPathLength));
    QByteArray text;
    QString reason;
    QStringList parts{files.mainTemplate};
    if (deviceInfo->PidEnabled())
        parts << files.pidSection;
    const int16_t linType = static_cast<int16_t>(appPtrbLinType->UIntValue());
    const bool userCurve = linType == deviceInfo->GetPtrbLinTypeCode(enmPtrbLinType::USER_CURVE)
                           || linType == deviceInfo->GetPtrbLinTypeCode(enmPtrbLinType::PRIMARY_ELEMENT_LINEARIZATION);
    if (userCurve)
        parts << files.userCurveStart;
    for (const QString& part : parts) {
        if (AppendTemplate(part, text, reason))
            continue;
        // No language has a page for the device's module (a module type not
        // known yet, say): the installation is not to blame.
        if (part == files.mainTemplate
            && QDir(t + QStringLiteral("gv")).entryList({QStringLiteral("GV%1%2???.htm").arg(m, b)}, QDir::Files).isEmpty())
            return Fail(kTextNoModuleTemplate, m, part);
        return Fail(kTextTemplateMissing, part, reason);
    }
    if (userCurve) {
        // N + 1 rounded, halves to even.
        const double last = std::nearbyint(appPtrbTabActualNumber->UIntValue() + 1);
        for (int i = 0; i <= static_cast<int>(last); ++i)
            text += UserCurveRow(i);
        if (!AppendTemplate(files.userCurveEnd, text, reason))
            return Fail(kTextTemplateMissing, files.userCurveEnd, reason);
    }
    m_page = text;
    m_pageName = QFileInfo(files.page).fileName();
    m_copyNames = QStringList{QFileInfo(files.copyNeutral).fileName(), QFileInfo(files.copyEnglish).fileName()};

    // 3. and 7. Once a print request wrote the pages, a viewer may show them:
    // they follow the device. Before that nothing is written.
    return m_outputFolder.isEmpty() || WritePages();
}

bool clsReportFactory::WritePages()
{
    const QString folder = ReportFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return Fail(kTextNotWritten, folder, QStringLiteral("the folder cannot be made"));
    const QDir out(folder);
    QStringList paths{out.filePath(m_pageName)};
    for (const QString& copy : m_copyNames)
        if (!paths.contains(out.filePath(copy)))
            paths << out.filePath(copy);
    RemoveOldPages(folder, paths);
    QString reason;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (WriteWhole(paths[i], m_page, reason))
            continue;
        // No page without its copies: a viewer would show the one left.
        for (qsizetype written = 0; written < i; ++written)
            QFile::remove(paths[written]);
        m_outputFolder.clear();
        return Fail(kTextNotWritten, paths[i], reason);
    }
    m_outputFolder = folder + QLatin1Char('/');
    return true;
}
