// trivex-frame: the reference frame's command line. It keeps DTM instances in
// a project folder and drives the Trivex DTM through the FDT interfaces:
// creates an instance, shows its dataset and the DTM information, connects to
// a device over HART-IP, uploads or downloads the dataset, lists and invokes
// the DTM's functions and exports its data. Standard output carries only
// what a command produces (the document, the information, the functions, the
// device's tag and status); every event the DTM sends to the frame, progress
// and errors go to standard error.
//
// Exit codes: 0 done; 1 the DTM or the device refused or failed, or SIGINT,
// SIGTERM or SIGHUP stopped the command (a second one, or one the frame does not get
// on with, ends the program at once, also with 1); 2 the command line is
// wrong; 3 the DTM did not finish within the time allowed.
#include "DeadlineDialogService.h"
#include "DeviceCheck.h"
#include "EnteredValues.h"
#include "FrameWords.h"
#include "StopSignals.h"
#include "TransferProgress.h"
#include "fennick/communication/clsGatewayHART.h"
#include "corvane/frame/CorvaneClasses.h"
#include "merrow/shell/MerrowClasses.h"
#include "merrow/shell/global.h"
#include "platform/flowcalc/FlowcalcClasses.h"
#include "fennick/fdt/FennickClasses.h"
#include "fennick/fdt/clsApplicationFunction.h"
#include "fennick/fdt/clsFunctionConnect.h"
#include "fennick/fdt/clsTkDispatcher.h"
#include "fennick/fdt/global.h"
#include "platform/applet/AppletHost.h"
#include "platform/applet/clsAppletItemManager.h"
#include "fennick/services/DataTypes.h"
#include "fennick/services/Debugging.h"
#include "fennick/services/Deployment.h"
#include "platform/automation/CheckedFile.h"
#include "platform/applet/AppletTrace.h"
#include "platform/automation/ComError.h"
#include "platform/comm/TransferOutcome.h"
#include "platform/comm/TransferOutcomeLines.h"
#include "platform/comm/hart/HartStatus.h"
#include "platform/comm/hartip/HartIpClient.h"
#include "platform/comm/server/CommServerClasses.h"
#include "platform/dialogs/GuardedApplication.h"
#include "platform/dialogs/ScopedDialogService.h"
#include "platform/frame/FrameClasses.h"
#include "platform/frame/FrameCommunication.h"
#include "platform/frame/FrameDocuments.h"
#include "platform/frame/FrameFileChoice.h"
#include "platform/frame/ProjectLock.h"
#include "platform/frame/ReferenceFrame.h"
#include "platform/loop/TimerService.h"
#include "platform/printview/PrintviewClasses.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <array>
#include <functional>
#include <unistd.h>
#include <utility>

namespace {

using framewords::Say;
using framewords::Words;

enum ExitCode : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitTimedOut = 3 };

constexpr int kDefaultTimeoutSeconds = 60;
constexpr int kMaxTimeoutSeconds = 3600;
// Steps that need no device (release, saving) get this long.
constexpr int kHousekeepingMs = 15000;
constexpr int kProgressIntervalMs = 1000;
// The longest the frame sleeps in a wait before it looks at the time again.
constexpr int kWakeMs = 50;

const QString kDefaultTag = QStringLiteral("DTM_1");
const QString kDefaultUserLevel = QStringLiteral("maintenance");
const QString kDefaultPhase = QStringLiteral("commissioning");
// The export every DTM of this system offers, by its fdt:name.
const QString kExportFunctionName = QStringLiteral("&&Menu_State&&Export");
// Function ids up to this name FDT applications (StartApplication).
constexpr int32_t kLastApplicationId = 12;
// The FDT applications that work on the device. The DTM connects for them by
// itself when it is not online, and would open its window before it learns
// that the device is of another type: the frame connects first.
constexpr std::array<int32_t, 5> kOnlineApplications{1, 5, 6, 8, 12};

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int Fail(const QString& text, int code = kExitFailed)
{
    out().flush();
    err() << "trivex-frame: " << text << Qt::endl;
    return code;
}

// Why the DTM finds no device type in the device catalogue, naming the
// file; empty when the catalogue reads.
QString CatalogueProblem()
{
    const QString path = QDir::toNativeSeparators(Deployment::CataloguePath());
    if (automation::CheckedFile::Missing(path))
        return Say(Words::NoCatalogue).arg(path);
    if (const QString irregular = automation::CheckedFile::Irregular(path); !irregular.isEmpty())
        return Say(Words::CatalogueIrregular).arg(path, irregular);
    XMLHelper::DocumentPtr document;
    xml::XmlNode deviceTypes;
    QString problem;
    Deployment::LoadDeviceCatalogue(document, deviceTypes, false, &problem);
    if (deviceTypes)
        return QString();
    return Say(Words::CatalogueRefused).arg(path, problem.isEmpty() ? Say(Words::CatalogueUnreadable) : problem);
}

// The reason of a failed step, with what is wrong with the device catalogue
// when something is.
QString WithCatalogue(const QString& why)
{
    const QString problem = CatalogueProblem();
    return problem.isEmpty() ? why : why + QStringLiteral(": ") + problem;
}

// Set up by main for the whole run.
DeadlineDialogService* g_dialogs = nullptr;
StopSignals* g_stopSignals = nullptr;

// SIGINT, SIGTERM or SIGHUP received; 0 while none was.
int StopSignal()
{
    return g_stopSignals ? g_stopSignals->Received() : 0;
}

// True once the function the command waited for last (a connect, a
// transfer, an invoked function, the export) reported its end: its outcome
// is decided, and a stop signal that comes later changes nothing of it.
bool g_functionEnded = false;

// The line of an aborted step; the exit code of a stopped command.
int Stopped(const QString& what)
{
    return Fail(Say(Words::StoppedAborting).arg(StopSignals::Name(StopSignal()), what));
}

struct Options {
    QString command;
    QString project;
    QString tag = kDefaultTag;
    QString device;
    QString deviceType;
    QString userLevel = kDefaultUserLevel;
    QString phase = kDefaultPhase;
    int32_t functionId = 0; // invoke
    QString file;           // export
    int timeoutMs = kDefaultTimeoutSeconds * 1000;
    bool timeoutGiven = false; // --timeout on the command line
    bool trace = false;
    bool sources = false; // show: where each value came from instead of the document
};

// The command line, checked; false with the reason when it is wrong.
bool ParseOptions(const QStringList& arguments, Options& options, QString& error, bool& help)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption deviceOption(QStringLiteral("device"), QString(), QStringLiteral("url"));
    const QCommandLineOption tagOption(QStringLiteral("tag"), QString(), QStringLiteral("tag"));
    const QCommandLineOption typeOption(QStringLiteral("device-type"), QString(), QStringLiteral("id"));
    const QCommandLineOption levelOption(QStringLiteral("user-level"), QString(), QStringLiteral("level"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"), QString(), QStringLiteral("seconds"));
    const QCommandLineOption traceOption(QStringLiteral("trace"));
    const QCommandLineOption phaseOption(QStringLiteral("phase"), QString(), QStringLiteral("phase"));
    const QCommandLineOption sourcesOption(QStringLiteral("sources"));
    parser.addOptions({helpOption, deviceOption, tagOption, typeOption, levelOption, timeoutOption, traceOption,
                       phaseOption, sourcesOption});
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    help = parser.isSet(helpOption);
    if (help)
        return true;

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        error = Say(Words::NoCommand);
        return false;
    }
    options.command = positional.first();
    static const QStringList kProjectCommands{QStringLiteral("new"),       QStringLiteral("show"),
                                              QStringLiteral("info"),      QStringLiteral("connect"),
                                              QStringLiteral("upload"),    QStringLiteral("download"),
                                              QStringLiteral("functions"), QStringLiteral("invoke"),
                                              QStringLiteral("export")};
    static const QStringList kDeviceCommands{QStringLiteral("connect"), QStringLiteral("upload"),
                                             QStringLiteral("download"), QStringLiteral("invoke")};
    static const QStringList kPhaseCommands{QStringLiteral("functions"), QStringLiteral("invoke"),
                                            QStringLiteral("export")};
    if (!kProjectCommands.contains(options.command)) {
        error = Say(Words::UnknownCommand).arg(options.command);
        return false;
    }
    if (options.command == QLatin1String("invoke")) {
        if (positional.size() != 3 || positional[1].trimmed().isEmpty()) {
            error = Say(Words::InvokeArguments);
            return false;
        }
        bool numeric = false;
        options.functionId = positional[2].toInt(&numeric);
        if (!numeric || options.functionId < 1) {
            error = Say(Words::InvalidFunctionId).arg(positional[2]);
            return false;
        }
    } else if (options.command == QLatin1String("export")) {
        if (positional.size() != 3 || positional[1].trimmed().isEmpty() || positional[2].trimmed().isEmpty()) {
            error = Say(Words::ExportArguments);
            return false;
        }
        options.file = QFileInfo(positional[2]).absoluteFilePath();
        if (QFileInfo(options.file).isDir()) {
            error = Say(Words::ExportFileIsFolder).arg(positional[2]);
            return false;
        }
    } else if (positional.size() != 2 || positional[1].trimmed().isEmpty()) {
        error = Say(Words::OneProject).arg(options.command);
        return false;
    }
    options.project = positional[1];

    if (parser.isSet(tagOption))
        options.tag = parser.value(tagOption);
    if (!frame::ProjectFolder::IsValidSystemTag(options.tag)) {
        error = Say(Words::InvalidTag).arg(options.tag);
        return false;
    }
    if (kDeviceCommands.contains(options.command)) {
        if (!parser.isSet(deviceOption)) {
            error = Say(Words::NeedsDevice).arg(options.command);
            return false;
        }
        options.device = parser.value(deviceOption);
        QString host;
        uint16_t port = 0;
        if (!frame::FrameCommunication::ParseAddress(options.device, host, port, &error))
            return false;
    } else if (parser.isSet(deviceOption)) {
        error = Say(Words::TakesNoDevice).arg(options.command);
        return false;
    }
    if (parser.isSet(phaseOption)) {
        if (!kPhaseCommands.contains(options.command)) {
            error = Say(Words::TakesNoPhase).arg(options.command);
            return false;
        }
        options.phase = parser.value(phaseOption);
        if (!frame::FrameDocuments::kOperationPhases.contains(options.phase)) {
            error = Say(Words::UnknownPhase).arg(options.phase);
            return false;
        }
    }
    if (parser.isSet(typeOption)) {
        if (options.command != QLatin1String("new")) {
            error = Say(Words::DeviceTypeBelongsToNew);
            return false;
        }
        options.deviceType = parser.value(typeOption);
    }
    if (parser.isSet(levelOption)) {
        options.userLevel = parser.value(levelOption);
        static const QStringList kLevels{QStringLiteral("observer"), QStringLiteral("operator"),
                                         QStringLiteral("maintenance"), QStringLiteral("planningEngineer")};
        if (!kLevels.contains(options.userLevel)) {
            error = Say(Words::UnknownUserLevel).arg(options.userLevel);
            return false;
        }
    }
    if (parser.isSet(timeoutOption)) {
        bool ok = false;
        const int seconds = parser.value(timeoutOption).toInt(&ok);
        if (!ok || seconds < 1 || seconds > kMaxTimeoutSeconds) {
            error = Say(Words::TimeoutRange).arg(kMaxTimeoutSeconds);
            return false;
        }
        options.timeoutMs = seconds * 1000;
        options.timeoutGiven = true;
    }
    options.trace = parser.isSet(traceOption);
    options.sources = parser.isSet(sourcesOption);
    if (options.sources && options.command != QLatin1String("show")) {
        error = Say(Words::SourcesBelongToShow);
        return false;
    }
    return true;
}

// An XML text indented for reading, names and prefixes as they were; the
// text itself when it does not parse.
QString Indented(const QString& text)
{
    QString result;
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    QXmlStreamWriter writer(&result);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        default:
            break;
        }
    }
    return reader.hasError() ? text : result.trimmed();
}

// A value of the device's own the connection took into the project, in the
// user's words.
QString DeviceOwnLine(const comm::TransferOutcome::Value& value)
{
    return Say(Words::DeviceOwn).arg(value.item, value.device, value.project);
}

// What the values the project opened with hold that no device takes (a range
// without a span, a user curve that falls back), one line each in the
// user's words: a download refuses it.
QStringList EntryFaultLines(const applet::clsAppletItemManager& manager)
{
    QStringList lines;
    for (const applet::OpenNote& note : manager.OpenNotes())
        if (note.kind == applet::OpenNote::Kind::RangeWithoutSpan)
            lines << Say(Words::RangeWithoutSpan).arg(note.item, note.otherItem, note.held, note.otherHeld, note.unit);
        else if (note.kind == applet::OpenNote::Kind::CurveFallsBack)
            lines << Say(Words::CurveFallsBack)
                         .arg(note.item, QString::number(note.point), QString::number(note.points), note.held,
                              note.otherItem, note.otherHeld);
    return lines;
}

// An event as the command line shows it: long arguments (documents)
// shortened, a frame error whole (its cause is what the user needs).
QString EventLine(const frame::FrameEvent& event)
{
    constexpr int kShownCharacters = 60;
    QStringList arguments;
    for (const QString& argument : event.arguments)
        arguments << (argument.size() <= kShownCharacters || event.name == QLatin1String("FrameError")
                          ? argument
                          : QStringLiteral("%1... (%2 characters)")
                                .arg(argument.left(kShownCharacters).simplified())
                                .arg(argument.size()));
    return frame::FrameEvent{event.systemTag, event.name, arguments}.Text();
}

// One DTM instance of the project, driven step by step.
class FrameSession {
public:
    explicit FrameSession(const Options& options) : m_options(options), m_frame(options.project)
    {
        m_frame.Events().SetObserver([](const frame::FrameEvent& event) {
            err() << "  [frame] " << EventLine(event) << Qt::endl;
        });
        // A time-out or a stop signal ended the function: its device's open answer is not waited for.
        m_frame.SetCommandDeadline([] { return StopSignal() != 0 || (g_dialogs && g_dialogs->Expired()); });
    }
    ~FrameSession()
    {
        // Whatever ended the session, the DTM is let go of in order; a
        // session that ends here has failed, so it stores nothing.
        if (m_frame.HasDtm(m_options.tag)) {
            KeepProject();
            Release();
        }
    }
    FrameSession(const FrameSession&) = delete;
    FrameSession& operator=(const FrameSession&) = delete;

    frame::ReferenceFrame& Frame() { return m_frame; }
    QString Tag() const { return m_options.tag; }
    QString Error() const { return m_frame.LastError(); }
    std::shared_ptr<clsTkDispatcher> Dtm() const { return m_frame.Dtm<clsTkDispatcher>(m_options.tag); }
    int32_t Status() const
    {
        const auto dtm = Dtm();
        return dtm ? dtm->GetDtmStatus() : DtmStatus::Inoperable;
    }

    bool Create()
    {
        if (!m_frame.CreateDtm(m_options.tag))
            return false;
        // A command that only reads stores nothing, whatever the DTM asks;
        // new stores the instance itself, once it is complete.
        if (IsReadOnly(m_options.command) || m_options.command == QLatin1String("new"))
            m_frame.Container(m_options.tag)->SetSaveAnswer(frame::FrameContainer::SaveAnswer::Refuse);
        ApplyTraceSwitches();
        return true;
    }
    // Names on standard error every item the project holds with another
    // value than its stored file gives, as the rules set it when the project
    // opened; nothing when the stored parameters cannot be read again.
    void TellEnteredChanges()
    {
        const automation::PropertyBag* bag = m_frame.Stored(m_options.tag);
        QString held;
        if (!bag || !m_frame.GetParameters(m_options.tag, held))
            return;
        // The stored file as the instance loaded it, read once: it may hold
        // tens of thousands of values, and as many lines, written in one go.
        const entered::Values stored = entered::Read(bag->Read(QStringLiteral("DTM_PARAMETERS")).toString());
        const auto manager = ItemManager();
        if (manager)
            for (const QString& line : entered::Unmatched(stored, *manager))
                err() << m_options.command << ": " << line << '\n';
        for (const entered::Change& change : entered::Changes(stored, entered::Read(held), manager))
            err() << m_options.command << ": " << entered::Line(change) << Say(Words::SetAsOpened) << '\n';
        if (manager)
            for (const QString& fault : EntryFaultLines(*manager))
                err() << m_options.command << ": " << fault << '\n';
        err().flush();
    }
    // The item manager of the DTM's applet; none before the DTM loaded its dataset.
    static std::shared_ptr<applet::clsAppletItemManager> ItemManager()
    {
        std::shared_ptr<applet::clsAppletItemManager> manager;
        if (const auto host = global::AppletHost())
            host->GetItemManager(manager);
        return manager;
    }
    // A command that failed, was stopped or timed out leaves the project as
    // it was: the DTM's request to store what it holds is refused.
    void KeepProject()
    {
        if (m_frame.HasDtm(m_options.tag))
            m_frame.Container(m_options.tag)->SetSaveAnswer(frame::FrameContainer::SaveAnswer::Refuse);
    }
    // The commands that only read the project; every other one may store
    // its instance and holds the project while it runs.
    static bool IsReadOnly(const QString& command)
    {
        static const QStringList kReading{QStringLiteral("show"), QStringLiteral("info"),
                                          QStringLiteral("functions"), QStringLiteral("export"),
                                          QStringLiteral("connect")};
        return kReading.contains(command);
    }
    // Takes the project for a command that may store an instance.
    bool Hold()
    {
        QString error;
        return IsReadOnly(m_options.command) || m_lock.Take(&error) || Refuse(error);
    }
    // The stored instance, loaded and configured (as a frame always does).
    bool Open()
    {
        QString irregular;
        if (!m_frame.Project().CheckInstanceFile(m_options.tag, &irregular))
            return Refuse(irregular);
        if (!m_frame.Project().HasInstance(m_options.tag)) {
            const QStringList leftovers = m_frame.Project().Leftovers(m_options.tag);
            if (!leftovers.isEmpty())
                return Refuse(Say(Words::Leftovers)
                                  .arg(m_options.project,
                                       Say(m_frame.Project().Instances().isEmpty() ? Words::LeftoversNoProject
                                                                                   : Words::LeftoversHolds),
                                       m_options.tag, leftovers.join(QStringLiteral(", "))));
            return Refuse(Say(Words::NoInstance).arg(m_options.project, m_options.tag));
        }
        if (!Hold() || !Create())
            return false;
        // A DTM that refuses its environment tells why as its error messages,
        // which the frame's reason carries.
        if (!m_frame.LoadInstance(m_options.tag))
            return Refuse(WithCatalogue(Why()));
        return Configure();
    }
    bool Configure() { return m_frame.Configure(m_options.tag, m_options.userLevel); }
    // The stored instance opened, its communication set to the device.
    bool OpenLinked()
    {
        if (!Open() || !m_frame.SetCommunication(m_options.tag, m_options.device))
            return false;
        err() << Say(Words::CommunicationSet).arg(m_options.device) << Qt::endl;
        return true;
    }

    // What a wait is for: the steps around a function get their time
    // however the function ended; the function's own wait ends early at a
    // stop signal, and its time-out also answers a question the DTM has open.
    enum class Wait { Housekeeping, Function };

    // Runs the event loop until the condition holds or the time is up (a
    // negative time: no limit); every second tick() (when given) may report
    // progress. False also when a function's wait was stopped by a signal.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs, const std::function<void(int)>& tick = {},
                 Wait wait = Wait::Housekeeping)
    {
        const bool function = wait == Wait::Function;
        // A question runs its own event loop inside this one: only a timer
        // reaches it.
        loop::SingleShotHandle expiry;
        if (function && timeoutMs >= 0 && g_dialogs)
            expiry = loop::TimerService::instance().SingleShot(timeoutMs,
                                                               [] { g_dialogs->Expire(Say(Words::TimeOut)); });
        QDeadlineTimer deadline(timeoutMs);
        QDeadlineTimer nextTick(kProgressIntervalMs);
        // The loop sleeps until an event comes; this one comes at least
        // every kWakeMs, so that the time-out and the progress are seen
        // without an event of their own. (Processing events for a time does
        // not wait for them: it would keep a core busy all along the wait.)
        QTimer wake;
        wake.start(kWakeMs);
        int seconds = 0;
        const bool signalledBefore = StopSignal() != 0;
        if (function) {
            g_functionEnded = false;
            StopSignals::SetOutcomeDecided(false);
        }
        while (!condition()) {
            if (deadline.hasExpired() || (function && StopSignal() != 0)) {
                expiry.Cancel();
                // Whatever the function asks while it is ended (whether to
                // keep a changed dataset as its window closes) gets the safe
                // answer too: nobody is there to give another.
                if (function && g_dialogs && StopSignal() == 0 && !g_dialogs->Expired())
                    g_dialogs->Expire(Say(Words::TimeOut));
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (tick && nextTick.hasExpired()) {
                tick(++seconds);
                nextTick.setRemainingTime(kProgressIntervalMs);
            }
        }
        expiry.Cancel();
        if (function) {
            g_functionEnded = !signalledBefore;
            StopSignals::SetOutcomeDecided(g_functionEnded);
        }
        // The end came just as the time ran out: later questions wait for their user again.
        if (function && g_dialogs && StopSignal() == 0)
            g_dialogs->Resume();
        return true;
    }
    bool WaitForEvent(const QString& name, int before, int timeoutMs)
    {
        return WaitFor([&] { return m_frame.Events().Count(name) > before; }, timeoutMs);
    }
    // Waits until the DTM has left the dataset lock a function or transfer
    // took; false when it still holds it after the housekeeping time.
    bool WaitForUnlock()
    {
        const auto dtm = Dtm();
        return !dtm || WaitFor([&] { return dtm->LockCounter() <= 0; }, kHousekeepingMs);
    }

    // Online, offline again and the communication released, when it was set.
    bool GoOffline()
    {
        if (!Dtm() || Status() == DtmStatus::Configured)
            return true;
        const int before = m_frame.Events().Count(QStringLiteral("OnPreparedToReleaseCommunication"));
        if (!m_frame.PrepareToReleaseCommunication(m_options.tag))
            return false;
        if (!WaitForEvent(QStringLiteral("OnPreparedToReleaseCommunication"), before, kHousekeepingMs))
            return Refuse(Say(Words::NotOffline));
        return m_frame.ReleaseCommunication(m_options.tag);
    }

    // Releases the DTM; it stores a changed dataset first (the frame saves
    // on the DTM's request).
    bool Release()
    {
        if (!m_frame.HasDtm(m_options.tag))
            return true;
        // A transfer that is still ending leaves the write lock first.
        WaitForUnlock();
        if (DtmGate::IsConfiguredStatus(Status()) && Status() != DtmStatus::Configured && !GoOffline())
            return false;
        if (!m_frame.ReleaseInstance(m_options.tag))
            return false;
        if (!WaitFor([&] { return !m_frame.HasDtm(m_options.tag); }, kHousekeepingMs))
            return Refuse(Say(Words::NotReleased));
        return true;
    }

    // Why the communication server refused the device at the last connect;
    // empty when it did not.
    QString DeviceRefusal() const
    {
        comm::HartConnectReport report;
        return m_frame.LastConnect(m_options.tag, report) && report.refused ? report.refusal : QString();
    }
    // Why the last connect or its session failed, in words; empty when none did.
    QString ConnectionFailure() const
    {
        comm::HartConnectReport report;
        return m_frame.LastConnect(m_options.tag, report) ? report.failure : QString();
    }

    bool Refuse(const QString& why)
    {
        m_refusal = why;
        return false;
    }
    // The reason of the last failed step.
    QString Why() const { return m_refusal.isEmpty() ? m_frame.LastError() : m_refusal; }

private:
    void ApplyTraceSwitches()
    {
        // The DTM reads the switches when it is created; its lines reach
        // standard error only with --trace (see main).
        Debugging::Switches().Errors = -1;
        if (m_options.trace)
            Debugging::Switches().Info = -1;
    }

    Options m_options;
    frame::ProjectLock m_lock{m_options.project};
    frame::ReferenceFrame m_frame;
    QString m_refusal;
};

// Why a store of the instance failed, whole; empty when none did.
QString FailedStore(FrameSession& session)
{
    const QStringList failed = session.Frame().FailedSaves();
    return failed.isEmpty() ? QString()
                            : Say(Words::NotStored).arg(failed.join(QStringLiteral("; ")));
}

// Lets the session's DTM go; the exit code, or that of the failed release
// or of a store of the instance that failed on the way.
int Released(FrameSession& session, int code)
{
    if (!session.Release())
        return Fail(session.Why());
    if (const QString failed = FailedStore(session); !failed.isEmpty())
        return Fail(failed);
    return code;
}

// The folders a `new` that failed created and left empty: its instance's bulk
// data folder, and the project folder when there was none before. rmdir
// takes only empty folders, so nothing anybody stored goes with them.
class NewProjectFolders {
public:
    NewProjectFolders(const QString& project, const QString& tag)
        : m_project(QDir(project).absolutePath()), m_tag(tag), m_existed(QFileInfo::exists(project))
    {
    }
    ~NewProjectFolders()
    {
        if (m_created)
            return;
        const QString bulkData = m_project + QLatin1Char('/') + frame::ProjectFolder::kBulkDataFolder;
        QDir().rmdir(bulkData + QLatin1Char('/') + m_tag);
        QDir().rmdir(bulkData);
        if (!m_existed)
            QDir().rmdir(m_project);
    }
    NewProjectFolders(const NewProjectFolders&) = delete;
    NewProjectFolders& operator=(const NewProjectFolders&) = delete;
    void Created() { m_created = true; }

private:
    QString m_project;
    QString m_tag;
    bool m_existed;
    bool m_created = false;
};

// Holds the project for new (made when it is missing) and checks that the
// instance's place in it is free; kExitOk, or the exit code of the refusal
// (told).
int ClaimNewInstance(FrameSession& session, const Options& options)
{
    frame::ReferenceFrame& frame = session.Frame();
    QString error;
    if (!frame.Project().Ensure(&error) || !session.Hold())
        return Fail(error.isEmpty() ? session.Why() : error);
    if (!frame.Project().CheckInstanceFile(options.tag, &error))
        return Fail(error);
    if (frame.Project().HasInstance(options.tag))
        return Fail(Say(Words::AlreadyHolds).arg(options.project, options.tag));
    return kExitOk;
}

int RunNew(const Options& options)
{
    const QFileInfo project(options.project);
    if (project.exists() && !project.isDir())
        return Fail(Say(Words::NoFolder).arg(options.project));
    NewProjectFolders folders(options.project, options.tag);
    FrameSession session(options);
    frame::ReferenceFrame& frame = session.Frame();
    // An existing project is held from the start. A missing one is made only
    // once its instance is whole, just before it is stored: a new that fails
    // or is killed on the way leaves no folder behind.
    const bool existed = project.exists();
    if (existed) {
        if (const int code = ClaimNewInstance(session, options); code != kExitOk)
            return code;
    }
    if (!session.Create() || !frame.PrepareNewInstance(options.tag))
        return Fail(session.Why());

    QString error;
    QString information;
    if (!frame.GetInformation(options.tag, information))
        return Fail(WithCatalogue(session.Why()));
    QList<frame::FrameDocuments::DeviceType> types;
    if (!frame::FrameDocuments::DeviceTypes(information, types, &error))
        return Fail(WithCatalogue(error));
    const frame::FrameDocuments::DeviceType* chosen = nullptr;
    if (!options.deviceType.isEmpty()) {
        for (const auto& type : types)
            if (type.deviceTypeId == options.deviceType)
                chosen = &type;
        if (!chosen)
            return Fail(Say(Words::NoSuchDeviceType).arg(options.deviceType));
    } else if (types.size() == 1) {
        chosen = &types.first();
    } else {
        QStringList ids;
        for (const auto& type : types)
            ids << type.deviceTypeId + QStringLiteral(" (") + type.name + QLatin1Char(')');
        return Fail(Say(Words::SeveralDeviceTypes).arg(ids.join(QStringLiteral(", "))), kExitUsage);
    }
    err() << Say(Words::DeviceType)
                 .arg(chosen->name, chosen->vendor, chosen->version, chosen->manufacturerId, chosen->deviceTypeId)
          << Qt::endl;

    if (!frame.InitNew(options.tag, chosen->initDocument) || !session.Configure())
        return Fail(session.Why());
    if (!existed) {
        if (const int code = ClaimNewInstance(session, options); code != kExitOk)
            return code;
    }
    if (!frame.SaveInstance(options.tag))
        return Fail(session.Why());
    folders.Created();
    out() << "created " << options.tag << " in " << QDir(options.project).absolutePath() << ": "
          << frame.Project().InstanceFile(options.tag) << Qt::endl;
    return Released(session, kExitOk);
}

int RunShow(const Options& options, bool information)
{
    FrameSession session(options);
    if (!session.Open())
        return Fail(session.Why());
    if (!information)
        session.TellEnteredChanges();
    if (options.sources) {
        const auto manager = FrameSession::ItemManager();
        if (!manager)
            return Fail(Say(Words::NoDataset));
        for (const QString& line : entered::SourceLines(*manager))
            out() << line << '\n';
        out().flush();
        return Released(session, kExitOk);
    }
    QString text;
    const bool ok = information ? session.Frame().GetInformation(options.tag, text)
                                : session.Frame().GetParameters(options.tag, text);
    if (!ok)
        return Fail(information ? WithCatalogue(session.Why()) : session.Why());
    out() << Indented(text) << Qt::endl;
    return Released(session, kExitOk);
}

// Connects the DTM, whose communication is set, to its device through the
// DTM's own connect object and waits until it is online. kExitOk, or the
// exit code of the failure (reported).
int GoOnline(FrameSession& session, const Options& options)
{
    const auto dtm = session.Dtm();
    if (!dtm || !dtm->ConnectObject())
        return Fail(Say(Words::NoCommunication));
    int32_t result = 0;
    try {
        result = dtm->ConnectObject()->Connect();
    } catch (const automation::ComError& error) {
        return Fail(Say(Words::ConnectFailed).arg(error.description()));
    }
    if (result != 0)
        return Fail(Say(Words::ConnectRefused).arg(static_cast<uint32_t>(result), 8, 16, QLatin1Char('0')));
    bool left = false;
    const bool settled = session.WaitFor(
        [&] {
            left = left || session.Status() != DtmStatus::CommunicationSet;
            return session.Status() == DtmStatus::Online || (left && session.Status() == DtmStatus::CommunicationSet);
        },
        options.timeoutMs, {}, FrameSession::Wait::Function);
    if (!settled && StopSignal() != 0)
        return Stopped(Say(Words::TheConnectTo).arg(options.device));
    if (!settled)
        return Fail(Say(Words::NoConnectionInTime).arg(options.device).arg(options.timeoutMs / 1000), kExitTimedOut);
    if (session.Status() != DtmStatus::Online) {
        if (const QString refusal = session.DeviceRefusal(); !refusal.isEmpty())
            return Fail(refusal);
        const QString cause = session.ConnectionFailure();
        return Fail(Say(Words::CouldNotConnect).arg(options.device)
                    + (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause));
    }
    return kExitOk;
}

int RunConnect(const Options& options)
{
    FrameSession session(options);
    if (!session.OpenLinked())
        return Fail(session.Why());
    // The device application identifies the device at every connect and
    // checks the project's dataset against it: watched from before the connect.
    const auto check = std::make_shared<DeviceCheck>();
    check->Attach();
    if (const int code = GoOnline(session, options); code != kExitOk) {
        check->Detach();
        return code;
    }

    const auto dtm = session.Dtm();
    const auto gateway = dtm->Gateway();
    err() << Say(Words::ConnectedTo).arg(options.device) << Qt::endl;
    const bool identified = check->Attached()
                            && session.WaitFor([&] { return check->Ended(); }, options.timeoutMs, {}, FrameSession::Wait::Function);
    const QString refusal = identified ? check->Refusal() : QString();
    const QList<comm::TransferOutcome::Value> deviceOwn =
        identified ? check->DeviceOwnValues() : QList<comm::TransferOutcome::Value>();
    check->Detach();
    if (!identified) {
        session.GoOffline();
        return Fail(StopSignal() != 0 ? Say(Words::IdentifyStopped) : Say(Words::NotIdentified).arg(options.timeoutMs / 1000),
                    StopSignal() != 0 ? kExitFailed : kExitTimedOut);
    }
    for (const comm::TransferOutcome::Value& value : deviceOwn)
        err() << "connect: " << DeviceOwnLine(value) << Qt::endl;
    out() << "tag:        " << (gateway ? gateway->ConnectedTag() : QString()) << Qt::endl;
    out() << "descriptor: " << (gateway ? gateway->ConnectedDescriptor() : QString()) << Qt::endl;
    out() << "dataset:    " << (refusal.isEmpty() ? QStringLiteral("fits the device") : QStringLiteral("does not fit the device: ") + refusal)
          << Qt::endl;
    comm::HartConnectReport report;
    if (session.Frame().LastConnect(options.tag, report) && report.deviceStatus != 0) {
        out() << "status:     " << comm::deviceStatusNames(report.deviceStatus).join(QStringLiteral(", "))
              << QStringLiteral(" (0x%1)").arg(report.deviceStatus, 2, 16, QLatin1Char('0')) << Qt::endl;
        for (const QString& line : report.additionalStatus)
            out() << "            " << line << Qt::endl;
    }
    if (!session.GoOffline())
        return Fail(session.Why());
    err() << Say(Words::Disconnected) << Qt::endl;
    return Released(session, kExitOk);
}

// How the transfer of the invoke id ended, as the DTM told it with its end;
// false while it has not ended.
bool EndedTransfer(FrameSession& session, const QString& invokeId, comm::TransferOutcome& outcome)
{
    const auto container = session.Frame().Container(session.Tag());
    return container && container->TransferOutcome(invokeId, outcome);
}

// The whole account of a transfer that did not end well: the connection's
// failure (in words) when that ended it, the failed record, the reason and
// what the device holds.
QString FailureLine(const comm::TransferOutcome& outcome, const QString& connectionFailure)
{
    QStringList parts;
    const QString account = comm::transferoutcome::FailureText(outcome, framewords::Language());
    // A connection that failed is the cause, also of a download that never
    // reached its first write because its connect failed.
    if (!connectionFailure.isEmpty() && !account.contains(connectionFailure))
        parts << connectionFailure;
    if (!account.isEmpty())
        parts << account;
    return comm::transferoutcome::JoinParts(parts, framewords::Language());
}

// A download cut off by a signal or its time-out has unlocked the device
// with its first write and may have written part of the dataset. While the
// connection stands, the device application writes the lock the device had
// again before its chain ends, and the DTM then reports the transfer's end.
// The frame waits for that end (a second signal is held meanwhile), bounded
// by the time-out and, where the device stopped answering, by its response
// time, and tells what reached the device: what it took otherwise, its tag
// and descriptor, the lock written again, or that the device may be left
// unlocked and what was (or may have been) written. The
// device application learns only that the frame cancelled: a cancel for the
// frame's time-out is told as timed out, not as stopped.
void WaitForTheLock(FrameSession& session, const QString& invokeId, const Options& options, bool timedOut)
{
    comm::TransferOutcome outcome;
    const auto endedTransfer = [&] { return EndedTransfer(session, invokeId, outcome); };
    const bool inTime = session.WaitFor(endedTransfer, options.timeoutMs);
    // A device that stopped answering ends the chain once its response time
    // has run out, which may be later than the frame's time: the release
    // waits for that end anyway, and it names the records written.
    const bool ended = inTime || session.WaitFor(endedTransfer, kHousekeepingMs);
    const QString lead = Say(timedOut ? Words::DownloadTimedOut : Words::DownloadLead);
    const QString late = Say(Words::LockNotInTime).arg(options.timeoutMs / 1000);
    if (timedOut && outcome.end == comm::TransferOutcome::End::Stopped)
        outcome.end = comm::TransferOutcome::End::TimedOut;
    // What the device took otherwise, and the tag or descriptor it got, as on every other end.
    if (ended)
        for (const QString& notice : comm::transferoutcome::NoticeLines(outcome, framewords::Language()))
            err() << "download: " << notice << Qt::endl;
    if (!ended)
        err() << lead << Say(Words::MayBeUnlocked).arg(late) << Qt::endl;
    else if (outcome.Succeeded())
        err() << Say(Words::DownloadLead)
              << Say(Words::EndedBeforeStop).arg(comm::transferoutcome::DeviceText(outcome, framewords::Language()))
              << Qt::endl;
    else if (!inTime && outcome.lock != comm::TransferOutcome::Lock::WrittenAgain)
        err() << lead
              << comm::transferoutcome::JoinParts({late, FailureLine(outcome, session.ConnectionFailure())},
                                                  framewords::Language())
              << Qt::endl;
    else
        err() << lead << FailureLine(outcome, session.ConnectionFailure()) << Qt::endl;
}

int RunTransfer(const Options& options, bool upload)
{
    const QString what = upload ? QStringLiteral("upload") : QStringLiteral("download");
    const QString invokeId = what + QStringLiteral("-1");
    FrameSession session(options);
    if (!session.OpenLinked())
        return Fail(session.Why());
    if (!upload)
        session.TellEnteredChanges();

    // From the download's request until what it left on the device is
    // told, a second stop signal waits: it would leave the device unlocked
    // without a word.
    // A second signal that came ends the program once the device's session
    // is closed: a device with few session slots takes the next connect.
    struct HeldSecond {
        explicit HeldSecond(bool hold) : held(hold) { StopSignals::HoldSecond(held); }
        ~HeldSecond() { Release(); }
        void Release()
        {
            if (!std::exchange(held, false))
                return;
            if (StopSignals::SecondHeld()) {
                out().flush();
                comm::HartIpClient::FinishClosingInBackground();
            }
            StopSignals::HoldSecond(false);
        }
        bool held;
    } heldSecond(!upload);

    const bool accepted = upload ? session.Frame().UploadRequest(options.tag, invokeId)
                                 : session.Frame().DownloadRequest(options.tag, invokeId);
    if (!accepted)
        return Fail(session.Why());
    err() << Say(Words::Requested).arg(what, invokeId) << Qt::endl;

    // The sequence and record that run, as the device application reports them.
    const auto progress = std::make_shared<TransferProgress>(err(), isatty(STDERR_FILENO) != 0, what);
    progress->Attach();
    comm::TransferOutcome outcome;
    auto finished = [&] { return EndedTransfer(session, invokeId, outcome); };
    // What meeting the device set in the project of the device's own, and
    // what the download changes of the device's tag and descriptor.
    const auto check = std::make_shared<DeviceCheck>();
    check->Attach();
    const bool ended = session.WaitFor(
        finished, options.timeoutMs,
        [&](int seconds) {
            if (!progress->Attached() && !progress->Attach())
                err() << "  " << Say(Words::Running).arg(what).arg(seconds).arg(DtmGate::StatusName(session.Status()))
                      << Qt::endl;
        },
        FrameSession::Wait::Function);
    progress->Finish();
    progress->Detach();
    QStringList notices;
    if (!upload)
        for (const comm::TransferOutcome::Value& value : check->DeviceOwnValues())
            notices << DeviceOwnLine(value);
    check->Detach();
    if (!ended) {
        // Cancelled and released: the DTM goes offline, which closes the
        // device's session.
        int code = kExitTimedOut;
        if (StopSignal() != 0) {
            code = Stopped(Say(upload ? Words::TheUpload : Words::TheDownload));
        } else {
            err() << "trivex-frame: "
                  << Say(Words::TransferTimedOut).arg(Say(upload ? Words::TheUpload : Words::TheDownload)).arg(options.timeoutMs / 1000)
                  << Qt::endl;
        }
        session.Frame().CancelAction(options.tag, invokeId);
        const bool timedOut = code == kExitTimedOut;
        if (!upload)
            WaitForTheLock(session, invokeId, options, timedOut);
        session.KeepProject();
        // Offline: the device's session is closed before a held second signal ends the program.
        session.Release();
        heldSecond.Release();
        if (upload && timedOut)
            err() << Say(Words::UploadTimedOut) << Qt::endl;
        return code;
    }
    // A second signal still waits until the outcome is told (or settled).
    const bool success = outcome.Succeeded();
    // A transfer that failed, or was refused before its first write, changes
    // no file: the store the DTM asks for as it leaves the lock is refused.
    if (!success)
        session.KeepProject();
    // After the transfer the DTM leaves the write lock: offline again and,
    // after an upload, the frame stores the instance on the DTM's request.
    if (!session.WaitForUnlock())
        return Fail(Say(Words::LockNotLeft));
    QString reason;
    if (!success) {
        reason = FailureLine(outcome, session.ConnectionFailure());
        if (const QString refusal = session.DeviceRefusal(); !refusal.isEmpty())
            reason = refusal;
        if (reason.isEmpty())
            reason = Say(Words::ReportedFailed);
        session.KeepProject();
    }
    // An upload has succeeded only once what it read is stored: the store
    // the DTM asked for has run by the end of the release.
    if (!session.Release())
        return Fail(session.Why());
    // The outcome is decided: a signal from now on changes nothing of it.
    StopSignals::Settle();
    const QString failed = FailedStore(session);
    // What the device took otherwise than it was sent, the records it did
    // not carry out, what it kept or was not sent, its tag and descriptor.
    for (const QString& notice : notices + comm::transferoutcome::NoticeLines(outcome, framewords::Language()))
        err() << what << ": " << notice << Qt::endl;
    if (!success) {
        err() << Say(Words::Failed).arg(what, reason) << Qt::endl;
        if (!failed.isEmpty())
            Fail(failed);
        return kExitFailed;
    }
    if (failed.isEmpty()) {
        err() << Say(Words::Succeeded).arg(what) << Qt::endl;
        return kExitOk;
    }
    // A download has reached the device even when the instance could not be
    // stored afterwards; an upload whose result is not stored has failed.
    if (upload)
        err() << Say(Words::Failed).arg(what, failed) << Qt::endl;
    else
        err() << Say(Words::StoredNot).arg(what, session.Frame().FailedSaves().join(QStringLiteral("; "))) << Qt::endl;
    return kExitFailed;
}

// One line per offered function: id, label (or application), and its state.
QString FunctionLine(const frame::FrameDocuments::OfferedFunction& function)
{
    QStringList notes;
    if (function.standard)
        notes << Say(Words::FdtApplication);
    if (function.hasGui)
        notes << Say(Words::OpensWindow);
    if (function.hidden)
        notes << Say(Words::Hidden);
    notes << Say(function.enabled ? Words::Enabled : Words::Disabled);
    if (function.checked)
        notes << Say(Words::FunctionRunning);
    const QString title = function.standard ? function.applicationId : function.label;
    return QStringLiteral("%1  %2  (%3)").arg(function.functionId, 5).arg(title, notes.join(QStringLiteral(", ")));
}

// The functions the DTM offers in the phase; false with the reason given.
bool OfferedFunctions(FrameSession& session, const Options& options,
                      QList<frame::FrameDocuments::OfferedFunction>& functions, QString* documentText = nullptr)
{
    QString document;
    if (!session.Frame().GetFunctions(options.tag, options.phase, document))
        return session.Refuse(session.Why());
    QString error;
    if (!frame::FrameDocuments::Functions(document, functions, &error))
        return session.Refuse(error);
    if (documentText)
        *documentText = document;
    return true;
}

// The first of the events from index `before` on that is one of `names` and
// names the invoke id first; nullptr while there is none.
const frame::FrameEvent* EndEvent(const frame::FrameEventLog& events, size_t before, const QString& invokeId,
                                  const QStringList& names)
{
    for (size_t i = before; i < events.Events().size(); ++i) {
        const frame::FrameEvent& event = events.Events()[i];
        if (names.contains(event.name) && !event.arguments.isEmpty() && event.arguments.first() == invokeId)
            return &event;
    }
    return nullptr;
}

// The offered, enabled function of the id; false when there is none.
bool FindEnabled(const QList<frame::FrameDocuments::OfferedFunction>& functions, int32_t functionId,
                 frame::FrameDocuments::OfferedFunction& found)
{
    for (const auto& function : functions) {
        if (function.functionId == functionId && function.enabled && !function.hidden) {
            found = function;
            return true;
        }
    }
    return false;
}

int RunFunctions(const Options& options)
{
    FrameSession session(options);
    if (!session.Open())
        return Fail(session.Why());
    QList<frame::FrameDocuments::OfferedFunction> functions;
    QString document;
    if (!OfferedFunctions(session, options, functions, &document))
        return Fail(session.Why());
    // The document alone is the command's output; the list is for the reader.
    out() << Indented(document) << Qt::endl;
    err() << Say(Words::FunctionsOffered)
                 .arg(options.phase, DtmGate::StatusName(session.Status()), options.userLevel)
                 .arg(functions.size())
          << Qt::endl;
    for (const auto& function : functions)
        err() << FunctionLine(function) << Qt::endl;
    return Released(session, kExitOk);
}

// How long invoke waits for the end of a function: without a --timeout, a
// function with a window runs until its window is closed (-1: no limit).
int InvokeWaitMs(const Options& options, bool window)
{
    return window && !options.timeoutGiven ? -1 : options.timeoutMs;
}

int RunInvoke(const Options& options)
{
    FrameSession session(options);
    if (!session.OpenLinked())
        return Fail(session.Why());

    QList<frame::FrameDocuments::OfferedFunction> functions;
    frame::FrameDocuments::OfferedFunction function;
    if (!OfferedFunctions(session, options, functions))
        return Fail(session.Why());
    bool online = false;
    // Connected, as connect, upload and download are: a device of another
    // type is refused before anything else; the functions offered online.
    const auto goOnline = [&] {
        if (const int code = GoOnline(session, options); code != kExitOk)
            return code;
        online = true;
        err() << Say(Words::ConnectedTo).arg(options.device) << Qt::endl;
        return OfferedFunctions(session, options, functions) ? kExitOk : Fail(session.Why());
    };
    const bool onlineApplication = std::find(kOnlineApplications.begin(), kOnlineApplications.end(),
                                             options.functionId) != kOnlineApplications.end();
    if (onlineApplication && session.Status() != DtmStatus::Online) {
        if (const int code = goOnline(); code != kExitOk)
            return code;
    }
    if (!FindEnabled(functions, options.functionId, function)) {
        // Functions that work on the device are offered once it is connected.
        if (!online) {
            if (const int code = goOnline(); code != kExitOk)
                return code;
        }
        if (!FindEnabled(functions, options.functionId, function)) {
            QStringList offered;
            for (const auto& candidate : functions)
                if (candidate.enabled && !candidate.hidden)
                    offered << QString::number(candidate.functionId);
            return Fail(Say(Words::NoFunction)
                            .arg(options.functionId)
                            .arg(options.phase, offered.isEmpty() ? Say(Words::NoneOffered) : offered.join(QStringLiteral(", "))));
        }
    }

    // The export asks where to write, which only the export command answers.
    if (!function.standard && function.name == kExportFunctionName)
        return Fail(Say(Words::ExportAsksForFile).arg(options.functionId), kExitUsage);
    const QString invokeId = QStringLiteral("invoke-%1").arg(options.functionId);
    const bool application = options.functionId <= kLastApplicationId;
    err() << Say(application ? Words::Starting : Words::Invoking).arg(FunctionLine(function).trimmed(), invokeId)
          << Qt::endl;
    frame::FrameEventLog& events = session.Frame().Events();
    const size_t before = events.Events().size();
    const bool accepted =
        application ? session.Frame().StartApplication(options.tag, invokeId, options.functionId, options.phase)
                    : session.Frame().InvokeFunctionRequest(options.tag, invokeId, options.functionId, options.phase);
    if (!accepted)
        return Fail(session.Why());

    // A window stays open as long as its user works in it: only a --timeout
    // given on the command line limits it.
    const bool window = application || function.hasGui;
    const int waitMs = InvokeWaitMs(options, window);
    if (waitMs < 0)
        err() << Say(Words::WaitingForWindow).arg(invokeId) << Qt::endl;
    else
        err() << Say(Words::WaitingAtMost).arg(invokeId).arg(waitMs / 1000) << Qt::endl;

    // The end: OnInvokedFunctionFinished for a function without a window,
    // OnApplicationClosed when the window of a function or application closes.
    const frame::FrameEvent* end = nullptr;
    auto ended = [&] {
        end = EndEvent(events, before, invokeId,
                       {QStringLiteral("OnInvokedFunctionFinished"), QStringLiteral("OnApplicationClosed")});
        return end != nullptr;
    };
    if (!session.WaitFor(ended, waitMs, {}, FrameSession::Wait::Function)) {
        // A window is asked to close; any other function ends with the release.
        const bool stopped = StopSignal() != 0;
        const int code = stopped ? Stopped(invokeId) : kExitTimedOut;
        if (!stopped) {
            err() << "trivex-frame: "
                  << Say(Words::InvokeTimedOut)
                         .arg(invokeId)
                         .arg(options.timeoutMs / 1000)
                         .arg(Say(window ? Words::WindowAskedToClose : Words::EndsWithRelease))
                  << Qt::endl;
        }
        if (window)
            session.Frame().ExitApplication(options.tag, invokeId);
        session.KeepProject();
        session.Release();
        return code;
    }
    const bool success = end->name == QLatin1String("OnApplicationClosed")
                         || (end->arguments.size() > 1 && end->arguments[1] == frame::BoolText(true));
    const QString endText = end->Text();
    // The DTM leaves the dataset lock the function took.
    session.WaitForUnlock();
    out() << invokeId << (success ? " finished: " : " failed: ") << endText << Qt::endl;
    if (!success)
        session.KeepProject();
    return Released(session, success ? kExitOk : kExitFailed);
}

int RunExport(const Options& options)
{
    FrameSession session(options);
    if (!session.Open())
        return Fail(session.Why());
    session.TellEnteredChanges();
    QList<frame::FrameDocuments::OfferedFunction> functions;
    if (!OfferedFunctions(session, options, functions))
        return Fail(session.Why());
    const frame::FrameDocuments::OfferedFunction* exportFunction = nullptr;
    for (const auto& function : functions)
        if (!function.standard && function.name == kExportFunctionName && function.enabled && !function.hidden)
            exportFunction = &function;
    if (!exportFunction)
        return Fail(Say(Words::NoExport).arg(options.phase));

    // The DTM asks where to write; the file of the command line is the answer.
    frame::FrameFileChoice choice(options.file);
    const QString invokeId = QStringLiteral("export-%1").arg(exportFunction->functionId);
    const frame::FrameEventLog& events = session.Frame().Events();
    const size_t before = events.Events().size();
    if (!session.Frame().InvokeFunctionRequest(options.tag, invokeId, exportFunction->functionId, options.phase))
        return Fail(session.Why());
    const frame::FrameEvent* end = nullptr;
    auto finished = [&] {
        end = EndEvent(events, before, invokeId, {QStringLiteral("OnInvokedFunctionFinished")});
        return end != nullptr;
    };
    const bool done = session.WaitFor(finished, options.timeoutMs, {}, FrameSession::Wait::Function);
    if (!done && StopSignal() != 0)
        return Stopped(Say(Words::TheExport));
    if (!done)
        return Fail(Say(Words::ExportTimedOut).arg(options.timeoutMs / 1000), kExitTimedOut);
    const QString endText = end->Text();
    const bool success = end->arguments.size() > 1 && end->arguments[1] == frame::BoolText(true);
    session.WaitForUnlock();

    // The DTM's result says whether it wrote; a file that stands at the name
    // may be an older one. Whatever kept the export from writing (no data, a
    // write that failed, with its cause) the DTM tells as its error message;
    // without one, a failed export has written its file all the same.
    QString writeFailure;
    for (size_t i = before; i < events.Events().size(); ++i)
        if (events.Events()[i].name == QLatin1String("OnErrorMessage") && !events.Events()[i].arguments.isEmpty())
            writeFailure = events.Events()[i].arguments.first();
    if (!session.Release())
        return Fail(session.Why());
    StopSignals::Settle();
    if (choice.Answered().isEmpty())
        return Fail(Say(Words::ExportNotAsked).arg(endText));
    // The name the export gives its file.
    const QString written = clsApplicationFunction::AddXmlExtension(options.file);
    if (!success && (!writeFailure.isEmpty() || !QFileInfo(written).isFile()))
        return Fail(Say(Words::NoExportFile).arg(written, writeFailure.isEmpty() ? Say(Words::NoCause) : writeFailure, endText));
    out() << "exported to " << written << Qt::endl;
    if (!success)
        return Fail(Say(Words::ExportFailed).arg(endText));
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    // First of all: a stop signal that comes while the program starts (the
    // application object takes a while) stops the command like any other.
    StopSignals::Install();
    StopSignals::SpeakGerman(framewords::Language() == comm::TextLanguage::German);
    // Without a usable display the frame's windows (the DTM's progress and
    // wait windows) go to the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "wayland;xcb;offscreen");
        else if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
        else
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // An error no handler caught is traced and told; the windows and their data stay.
    dialogs::GuardedApplication app(argc, argv, [](const QString& what) {
        err() << "trivex-frame: " << Say(Words::HandlerError).arg(what) << Qt::endl;
        // "The function ended with an internal error; ..."
        dialogs::DialogService::instance().Critical(global::kProductTitle, global::LoadLocalizedText(3941));
    });
    // Every question of the DTM ends with the function's time-out or a stop signal.
    DeadlineDialogService dialogs([](const QString& line) { err() << "trivex-frame: " << line << Qt::endl; });
    dialogs::ScopedDialogService dialogsInstalled(dialogs);
    g_dialogs = &dialogs;
    StopSignals stopSignals([&dialogs](int signal) { dialogs.Expire(Say(Words::StoppedBy).arg(StopSignals::Name(signal))); });
    g_stopSignals = &stopSignals;
    if (!stopSignals.Error().isEmpty())
        err() << "trivex-frame: " << stopSignals.Error() << Qt::endl;

    Options options;
    QString error;
    bool help = false;
    if (!ParseOptions(app.arguments(), options, error, help)) {
        Fail(error, kExitUsage);
        err() << Say(Words::UsageHint) << Qt::endl;
        return kExitUsage;
    }
    if (help) {
        out() << Say(Words::Usage);
        return kExitOk;
    }
    // The DTM's trace lines are for its developers: only --trace shows them.
    // The frame reports every failure in its own words all the same.
    DataTypes::SetTraceSink([trace = options.trace](const QString& line) {
        if (trace)
            err() << line << Qt::endl;
    });
    if (!options.trace) {
        // The applet and the device window trace alike.
        applet::AppletTrace::SetSink([](applet::AppletTrace::Level, const QString&) {});
    }

    fennick::RegisterClasses();
    corvane::RegisterClasses(); // the device components every device applet starts
    merrow::RegisterClasses(); // the device user interface
    flowcalc::RegisterFlowcalcClasses(); // the engine of the flow-coefficient calculation
    comm::RegisterCommServerClasses();
    frame::RegisterClasses();
    printview::RegisterClasses(); // the viewer of the device report

    int code = kExitOk;
    if (options.command == QLatin1String("new"))
        code = RunNew(options);
    else if (options.command == QLatin1String("show"))
        code = RunShow(options, false);
    else if (options.command == QLatin1String("info"))
        code = RunShow(options, true);
    else if (options.command == QLatin1String("connect"))
        code = RunConnect(options);
    else if (options.command == QLatin1String("functions"))
        code = RunFunctions(options);
    else if (options.command == QLatin1String("invoke"))
        code = RunInvoke(options);
    else if (options.command == QLatin1String("export"))
        code = RunExport(options);
    else
        code = RunTransfer(options, options.command == QLatin1String("upload"));
    StopSignals::Settle();
    // A signal that came while the command was ending (after its time-out too)
    // still stops it; one that came after its function had ended does not.
    if (code != kExitFailed && StopSignal() != 0 && !g_functionEnded)
        code = Fail(Say(Words::StoppedBy).arg(StopSignals::Name(StopSignal())));
    g_stopSignals = nullptr;
    g_dialogs = nullptr;
    out().flush();
    // Connections the command left still end in order: the device's owed
    // answers and its Session Close's are read (at most 0.5 s each).
    comm::HartIpClient::FinishClosingInBackground();
    return code;
}
