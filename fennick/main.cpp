// fennick: registers or unregisters one device type of the DTM and keeps the
// device catalogue beside the program.
//   fennick func:registerdtm dscr_dir:<folder>/ tdx_file:<file> fdt_file:<file>
//           [gsd_file:<file>] dtminfo_date:<date> fdtclassificationid:<number>
//   fennick func:unregisterdtm dscr_dir:<folder>/ fdt_file:<file>
//   fennick --test-lines
//   fennick --form
#include "fennick/fdt/FennickClasses.h"
#include "fennick/services/DataTypes.h"
#include "fennick/services/Debugging.h"
#include "fennick/services/Deployment.h"
#include "fennick/services/Mainprogram.h"
#include "fennick/services/RegistrationStop.h"
#include "platform/applet/AppletClasses.h"
#include "platform/crosscheck/CrosscheckClasses.h"
#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstring>
#include <memory>

namespace {

// A stop signal from the program's very start on is caught, so that a run
// ends whole or not at all and says which: the handler stands before the
// libraries' initialisers and the application object run, and stays to the
// program's end. The developers' window and the listing of the prepared
// lines end on a signal as ever.
void CatchStopSignalsFirst(int argc, char** argv, char** /*environment*/)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--form") == 0 || std::strcmp(argv[i], "--test-lines") == 0)
            return;
    RegistrationStop::CatchFromTheStart();
}

// The program's first step, before any library's initialiser: the C library
// calls what this section holds with the program's arguments.
[[gnu::section(".preinit_array"), gnu::used]] void (*const kCatchStopSignalsFirst)(int, char**, char**) =
    CatchStopSignalsFirst;

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Only the developers' window needs a window system.
    std::unique_ptr<QCoreApplication> app;
    if (Mainprogram::WantsWindow(arguments))
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trivex"));
    QCoreApplication::setApplicationName(Debugging::ProgramTitle());
    // Trace lines go where a debugger would show them: to standard error
    // with --trace, nowhere otherwise.
    const bool traced = arguments.contains(QStringLiteral("--trace"));
    if (!traced)
        DataTypes::SetTraceSink([](const QString&) {});
    applet::RegisterClasses();
    crosscheck::RegisterClasses();
    fennick::RegisterClasses();
    const int code = Mainprogram::Main(QCoreApplication::arguments().mid(1));
    if (code != 0 && !traced) {
        QTextStream err(stderr);
        for (const QString& failure : Deployment::Failures())
            err << "fennick: " << failure << Qt::endl;
        err << "fennick: the function was not carried out (--trace shows more)" << Qt::endl;
    }
    if (code == 0 && RegistrationStop::Received() != 0)
        QTextStream(stderr) << "fennick: " << RegistrationStop::Name(RegistrationStop::Received())
                            << " came once the files were being written: the function was carried out whole" << Qt::endl;
    return code;
}
