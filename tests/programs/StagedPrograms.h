#pragma once
// The staged programs run as a user runs them: a program with its arguments
// to its end, the reference frame, the registration of the Trivex HART
// device type, and a simulated transmitter on a free loopback port.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>
#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

namespace staged {

constexpr int kRunMs = 120000;

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline QString Program(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

inline ProgramRun Start(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(kRunMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not end: " << arguments.join(' ').toStdString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A file's bytes; empty when it cannot be read.
inline QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file's bytes; a failure fails the test.
inline void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// What precedes an item's text in a stored project.
inline QByteArray StoredValueStart(const QString& name)
{
    return ("name=\"" + name + "\"&gt;&lt;fdt:Value&gt;&lt;fdt:Display string=\"").toUtf8();
}

// The text a stored project holds for an item; empty when it holds none.
inline QString Stored(const QByteArray& bag, const QString& name)
{
    const QByteArray from = StoredValueStart(name);
    const qsizetype start = bag.indexOf(from);
    if (start < 0)
        return QString();
    const qsizetype begin = start + from.size();
    return QString::fromUtf8(bag.mid(begin, bag.indexOf('"', begin) - begin));
}

// The stored project with the item's text replaced, as a user edits the file.
inline QByteArray Edited(QByteArray bag, const QString& name, const QString& text)
{
    const QByteArray from = StoredValueStart(name);
    const qsizetype start = bag.indexOf(from);
    EXPECT_GE(start, 0) << name.toStdString();
    if (start < 0)
        return bag;
    const qsizetype begin = start + from.size();
    return bag.replace(begin, bag.indexOf('"', begin) - begin, text.toUtf8());
}

inline ProgramRun Frame(const QStringList& arguments)
{
    return Start(Program(QStringLiteral("trivex-frame")), arguments);
}

// The reference frame run by a user whose locale is the one named ("de_DE.UTF-8").
inline ProgramRun FrameInLocale(const QString& locale, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        environment.insert(QLatin1String(variable), locale);
    return Start(Program(QStringLiteral("trivex-frame")), arguments, environment);
}

// The staged description folder of the Trivex HART device type, ending in "/".
inline QString TrivexHartDescription()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../../TDXDESC/COM_HART/_0063/_0_0089"))
           + QLatin1Char('/');
}

// The arguments of fennick that register the device type described in the folder, as an installer gives them.
inline QStringList Registration(const QString& descriptionFolder)
{
    return {QStringLiteral("func:registerdtm"), QStringLiteral("dscr_dir:") + descriptionFolder,
            QStringLiteral("tdx_file:Trivex.tdx"), QStringLiteral("fdt_file:Trivex.fdt"),
            QStringLiteral("dtminfo_date:2024-05-15"), QStringLiteral("fdtclassificationid:1")};
}

// The registration of the Trivex HART device type, as an installer runs it.
inline ProgramRun Register(const QStringList& options = {})
{
    return Start(Program(QStringLiteral("fennick")), Registration(TrivexHartDescription()) + options);
}

// The staged description folder of a device type of the family (137, 138,
// 139: its id in hexadecimal), ending in "/".
inline QString DescriptionOf(const QString& stage, int deviceType)
{
    return stage + QStringLiteral("/TDXDESC/COM_HART/_0063/_0_%1/")
                       .arg(QString::number(deviceType, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// An installation of its own beside the staged one, for a test that
// registers further device types: the programs the same (hard links, copies
// where the file system takes none), the descriptions, schemas and texts
// the staged ones (links), but a device catalogue of its own. The other
// tests share the staged catalogue, and a `new` there without a device type
// must go on finding one device type only.
class OwnInstallation {
public:
    OwnInstallation()
        : m_dir(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../.."))
                + QStringLiteral("/own-installation-XXXXXX"))
    {
        const QString stagedBin = QCoreApplication::applicationDirPath(); // .../stage/FDT 1.2/bin
        const QString staged = QDir::cleanPath(stagedBin + QStringLiteral("/../.."));
        m_stage = m_dir.path() + QStringLiteral("/stage");
        const QString installed = QStringLiteral("FDT 1.2");
        const QString bin = m_stage + QLatin1Char('/') + installed + QStringLiteral("/bin");
        m_ready = m_dir.isValid() && QDir().mkpath(bin)
               && LinkAll(staged, m_stage, {installed}) && LinkAll(staged + QLatin1Char('/') + installed,
                                                                   m_stage + QLatin1Char('/') + installed, {QStringLiteral("bin")});
        for (const QFileInfo& file : QDir(stagedBin).entryInfoList(QDir::Files)) {
            const QString target = bin + QLatin1Char('/') + file.fileName();
            if (file.fileName() == QLatin1String("DEVICECATALOGUE.XML") || !m_ready)
                continue;
            if (file.fileName() == QLatin1String("trivex-frame") || file.fileName() == QLatin1String("fennick"))
                m_ready = ::link(QFile::encodeName(file.absoluteFilePath()).constData(), QFile::encodeName(target).constData()) == 0
                       || QFile::copy(file.absoluteFilePath(), target);
            else if (!file.isExecutable())
                m_ready = QFile::link(file.absoluteFilePath(), target);
        }
        m_bin = bin;
    }

    bool Ready() const { return m_ready; }
    ProgramRun Frame(const QStringList& arguments) const
    {
        return Start(m_bin + QStringLiteral("/trivex-frame"), arguments);
    }
    // Registers the device type of the family into this installation's catalogue.
    ProgramRun Register(int deviceType) const
    {
        return Start(m_bin + QStringLiteral("/fennick"), Registration(DescriptionOf(m_stage, deviceType)));
    }
    QString Description(int deviceType) const { return DescriptionOf(m_stage, deviceType); }
    // Ready, with each device type registered; else why not.
    QString Prepare(std::initializer_list<int> deviceTypes) const
    {
        if (!m_ready)
            return QStringLiteral("the installation was not made");
        for (const int deviceType : deviceTypes)
            if (const ProgramRun run = Register(deviceType); run.exitCode != 0)
                return QString::number(deviceType) + QLatin1Char(' ') + run.err;
        return QString();
    }

private:
    // Links every entry of the folder but the ones named into the other.
    static bool LinkAll(const QString& from, const QString& to, const QStringList& except)
    {
        for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!except.contains(entry.fileName())
                && !QFile::link(entry.absoluteFilePath(), to + QLatin1Char('/') + entry.fileName()))
                return false;
        return true;
    }

    // Below the build folder: a hard link needs the staged programs' file system.
    QTemporaryDir m_dir;
    QString m_stage;
    QString m_bin;
    bool m_ready = false;
};

// A simulated transmitter on a free loopback port, started with the options;
// stopped when the object goes. Its log is its standard error.
class Simulator {
public:
    explicit Simulator(const QStringList& options)
    {
        m_process.start(Program(QStringLiteral("trivex-sim")),
                        QStringList{QStringLiteral("--port"), QStringLiteral("0")} + options);
        static const QRegularExpression kListening(QStringLiteral("listening on .*:(\\d+)"));
        QString out;
        while (m_port == 0 && m_process.waitForReadyRead(kRunMs)) {
            out += QString::fromUtf8(m_process.readAllStandardOutput());
            const QRegularExpressionMatch match = kListening.match(out);
            if (match.hasMatch())
                m_port = match.captured(1).toUShort();
        }
    }
    ~Simulator()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    QString Address() const { return QStringLiteral("hart-ip://127.0.0.1:%1").arg(m_port); }
    bool Listening() const { return m_port != 0; }
    void Signal(int signal) { ::kill(static_cast<pid_t>(m_process.processId()), signal); }
    // Reads the simulator's log until it holds text, at most kRunMs; whether it does.
    bool WaitForLog(const QString& text)
    {
        m_process.setReadChannel(QProcess::StandardError);
        const QDeadlineTimer patience(kRunMs);
        while (!m_log.contains(text) && !patience.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(1000);
            m_log += QString::fromUtf8(m_process.readAllStandardError());
        }
        return m_log.contains(text);
    }
    // How the frame ended its connection, as the simulator saw it: "FIN" or
    // "a reset" (waits for the end).
    QString PeerEnd()
    {
        static const QRegularExpression kEnd(QStringLiteral("ended the connection with (FIN|a reset)"));
        WaitForLog(QStringLiteral("ended the connection with"));
        QStringList ends;
        for (auto it = kEnd.globalMatch(m_log); it.hasNext();)
            ends << it.next().captured(1);
        return ends.join(QLatin1Char(','));
    }
    // Stops the simulator; its log.
    QString StopAndLog()
    {
        m_process.kill();
        m_process.waitForFinished();
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    // Stops the simulator; the HART commands it answered, from its log.
    QList<int> StopAndListCommands()
    {
        StopAndLog();
        static const QRegularExpression kCommand(QStringLiteral("^trivex-sim: command (\\d+) "),
                                                 QRegularExpression::MultilineOption);
        QList<int> commands;
        for (auto it = kCommand.globalMatch(m_log); it.hasNext();)
            commands << it.next().captured(1).toInt();
        return commands;
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_log;
};

} // namespace staged
