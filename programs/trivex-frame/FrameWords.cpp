#include "FrameWords.h"
#include "fennick/services/Language.h"
#include <array>
#include <cstddef>

namespace framewords {

namespace {

struct Row {
    Words words;
    const char* english;
    const char* german;
};

// One row a text, in the order of Words.
constexpr Row kRows[] = {
    {Words::Usage,
     "usage: trivex-frame COMMAND PROJECT [options]\n"
     "\n"
     "PROJECT is a folder that holds the DTM instances (created when missing).\n"
     "\n"
     "commands:\n"
     "  new PROJECT                    create a DTM instance for a registered device type and store it\n"
     "  show PROJECT                   print the instance's dataset document; with --sources, one line\n"
     "                                 an item: its name, where its value came from (stored, twin ITEM,\n"
     "                                 device, rule ITEM, default) and its value, tab-separated\n"
     "  info PROJECT                   print the DTM information (the device types the DTM serves)\n"
     "  connect PROJECT --device URL   connect to the device, print its tag, descriptor, whether the\n"
     "                                 dataset fits it and (when not 0) its status, disconnect; a device\n"
     "                                 of another type is refused\n"
     "  upload PROJECT --device URL    read the dataset from the device into the instance\n"
     "  download PROJECT --device URL  write the instance's dataset to the device\n"
     "  functions PROJECT              print the functions document of the DTM; the functions it offers\n"
     "                                 are listed on standard error\n"
     "  invoke PROJECT ID --device URL run the DTM's function ID (1 to 12: start that FDT application)\n"
     "                                 and wait for its end (a function with a window ends when the\n"
     "                                 window is closed); the device is connected first for an\n"
     "                                 application that works on the device (1, 5, 6, 8, 12) and a\n"
     "                                 function offered only online\n"
     "  export PROJECT FILE            export the instance's parameters and channel data into FILE\n"
     "                                 (\".xml\" is appended to a name without it)\n"
     "\n"
     "options:\n"
     "  --device URL         the device, hart-ip://HOST[:PORT] (port 5094 when omitted)\n"
     "  --tag TAG            the instance's system tag (default DTM_1)\n"
     "  --device-type ID     new: the device type id to create when the DTM serves several\n"
     "  --user-level LEVEL   observer, operator, maintenance (default) or planningEngineer\n"
     "  --phase PHASE        functions, invoke, export: the frame's operation phase, engineering,\n"
     "                       commissioning (default) or runtime\n"
     "  --timeout SECONDS    how long connect, upload, download and invoke may take (default 60;\n"
     "                       a function with a window is not timed unless this is given)\n"
     "  --trace              write the DTM's error and information traces to standard error\n"
     "  -h, --help           show this text\n"
     "\n"
     "Standard output carries what the command produces; frame events, progress and errors go to\n"
     "standard error.\n"
     "\n"
     "exit codes: 0 done, 1 refused, failed or stopped (SIGINT, SIGTERM, SIGHUP), 2 wrong command line, 3 time-out\n",
     "Aufruf: trivex-frame BEFEHL PROJEKT [Optionen]\n"
     "\n"
     "PROJEKT ist ein Ordner, der die DTM-Instanzen enthält (angelegt, wenn er fehlt).\n"
     "\n"
     "Befehle:\n"
     "  new PROJEKT                    eine DTM-Instanz für einen registrierten Gerätetyp anlegen und speichern\n"
     "  show PROJEKT                   das Datensatzdokument der Instanz ausgeben; mit --sources eine Zeile\n"
     "                                 je Wert: sein Name, woher sein Wert kam (stored, twin WERT, device,\n"
     "                                 rule WERT, default) und sein Wert, durch Tabulatoren getrennt\n"
     "  info PROJEKT                   die DTM-Information ausgeben (die Gerätetypen, die das DTM bedient)\n"
     "  connect PROJEKT --device URL   mit dem Gerät verbinden, seine Messstellenbezeichnung, seine\n"
     "                                 Beschreibung, ob der Datensatz zu ihm passt und (wenn nicht 0)\n"
     "                                 seinen Status ausgeben, trennen; ein Gerät eines anderen Typs wird\n"
     "                                 abgelehnt\n"
     "  upload PROJEKT --device URL    den Datensatz aus dem Gerät in die Instanz lesen\n"
     "  download PROJEKT --device URL  den Datensatz der Instanz in das Gerät schreiben\n"
     "  functions PROJEKT              das Funktionsdokument des DTM ausgeben; die angebotenen Funktionen\n"
     "                                 stehen in der Standardfehlerausgabe\n"
     "  invoke PROJEKT ID --device URL die Funktion ID des DTM ausführen (1 bis 12: diese FDT-Anwendung\n"
     "                                 starten) und auf ihr Ende warten (eine Funktion mit Fenster endet,\n"
     "                                 wenn das Fenster geschlossen wird); für eine Anwendung, die mit dem\n"
     "                                 Gerät arbeitet (1, 5, 6, 8, 12), und eine nur online angebotene\n"
     "                                 Funktion wird zuerst mit dem Gerät verbunden\n"
     "  export PROJEKT DATEI           die Parameter und Kanaldaten der Instanz in DATEI exportieren\n"
     "                                 (an einen Namen ohne \".xml\" wird es angehängt)\n"
     "\n"
     "Optionen:\n"
     "  --device URL         das Gerät, hart-ip://HOST[:PORT] (Port 5094, wenn er fehlt)\n"
     "  --tag TAG            die Systembezeichnung der Instanz (Vorgabe DTM_1)\n"
     "  --device-type ID     new: die anzulegende Gerätetyp-ID, wenn das DTM mehrere bedient\n"
     "  --user-level STUFE   observer, operator, maintenance (Vorgabe) oder planningEngineer\n"
     "  --phase PHASE        functions, invoke, export: die Betriebsphase des Rahmens, engineering,\n"
     "                       commissioning (Vorgabe) oder runtime\n"
     "  --timeout SEKUNDEN   wie lange connect, upload, download und invoke dauern dürfen (Vorgabe 60;\n"
     "                       eine Funktion mit Fenster hat ohne diese Angabe keine Frist)\n"
     "  --trace              die Fehler- und Informationsmeldungen des DTM in die Standardfehlerausgabe\n"
     "                       schreiben\n"
     "  -h, --help           diesen Text anzeigen\n"
     "\n"
     "Die Standardausgabe enthält, was der Befehl erzeugt; Ereignisse des Rahmens, Fortschritt und\n"
     "Fehler gehen in die Standardfehlerausgabe.\n"
     "\n"
     "Rückgabewerte: 0 erledigt, 1 abgelehnt, fehlgeschlagen oder angehalten (SIGINT, SIGTERM, SIGHUP),\n"
     "2 falscher Aufruf, 3 Zeitüberschreitung\n"},
    {Words::UsageHint, "(trivex-frame --help shows the commands)", "(trivex-frame --help zeigt die Befehle)"},
    {Words::NoCommand, "no command given", "kein Befehl angegeben"},
    {Words::UnknownCommand, "unknown command '%1'", "unbekannter Befehl '%1'"},
    {Words::InvokeArguments, "invoke takes a PROJECT folder and a function ID",
     "invoke nimmt einen PROJEKT-Ordner und eine Funktions-ID"},
    {Words::InvalidFunctionId, "invalid function ID '%1' (a number from 1 on, as functions lists them)",
     "ungültige Funktions-ID '%1' (eine Zahl ab 1, wie functions sie aufführt)"},
    {Words::ExportArguments, "export takes a PROJECT folder and a FILE", "export nimmt einen PROJEKT-Ordner und eine DATEI"},
    {Words::ExportFileIsFolder, "the export FILE %1 is a folder", "die Exportdatei %1 ist ein Ordner"},
    {Words::OneProject, "%1 takes exactly one PROJECT folder", "%1 nimmt genau einen PROJEKT-Ordner"},
    {Words::InvalidTag, "invalid system tag '%1' (1 to 64 letters, digits and _-.{}, no leading dot)",
     "ungültige Systembezeichnung '%1' (1 bis 64 Buchstaben, Ziffern und _-.{}, kein Punkt am Anfang)"},
    {Words::NeedsDevice, "%1 needs --device hart-ip://HOST:PORT", "%1 braucht --device hart-ip://HOST:PORT"},
    {Words::TakesNoDevice, "%1 takes no --device", "%1 nimmt kein --device"},
    {Words::TakesNoPhase, "%1 takes no --phase", "%1 nimmt kein --phase"},
    {Words::UnknownPhase, "unknown operation phase '%1' (engineering, commissioning or runtime)",
     "unbekannte Betriebsphase '%1' (engineering, commissioning oder runtime)"},
    {Words::DeviceTypeBelongsToNew, "--device-type belongs to new", "--device-type gehört zu new"},
    {Words::UnknownUserLevel, "unknown user level '%1'", "unbekannte Benutzerstufe '%1'"},
    {Words::TimeoutRange, "--timeout takes 1 to %1 seconds", "--timeout nimmt 1 bis %1 Sekunden"},
    {Words::SourcesBelongToShow, "--sources belongs to show", "--sources gehört zu show"},
    {Words::NoCatalogue, "there is no device catalogue %1: no device type is registered (fennick func:registerdtm ...)",
     "es gibt keinen Gerätekatalog %1: kein Gerätetyp ist registriert (fennick func:registerdtm ...)"},
    {Words::CatalogueIrregular, "the device catalogue %1 is %2, not a regular file: it is not read",
     "der Gerätekatalog %1 ist %2, keine gewöhnliche Datei: er wird nicht gelesen"},
    {Words::CatalogueRefused, "the device catalogue %1 is refused: %2", "der Gerätekatalog %1 wird abgelehnt: %2"},
    {Words::CatalogueUnreadable, "it cannot be read", "er kann nicht gelesen werden"},
    {Words::StoppedAborting, "stopped by %1: %2 is aborted", "angehalten durch %1: %2 wird abgebrochen"},
    {Words::StoppedBy, "stopped by %1", "angehalten durch %1"},
    {Words::TheUpload, "the upload", "das Lesen aus dem Gerät"},
    {Words::TheDownload, "the download", "das Schreiben in das Gerät"},
    {Words::TheExport, "the export", "der Export"},
    {Words::TheConnectTo, "the connect to %1", "die Verbindung mit %1"},
    {Words::SetAsOpened, " (set as the project opened)", " (beim Öffnen des Projekts gesetzt)"},
    {Words::LeftoversNoProject, "is not a project: it holds", "ist kein Projekt: es enthält"},
    {Words::LeftoversHolds, "holds", "enthält"},
    {Words::Leftovers,
     "%1 %2 no instance %3: %4 is the unfinished file of a store of %3 that was ended midway, such as an interrupted "
     "new (trivex-frame new %1 --tag %3 removes it and creates the instance)",
     "%1 %2 keine Instanz %3: %4 ist die unfertige Datei eines mittendrin beendeten Speicherns von %3, etwa eines "
     "unterbrochenen new (trivex-frame new %1 --tag %3 entfernt sie und legt die Instanz an)"},
    {Words::NoInstance, "the project %1 holds no instance %2 (create it with: trivex-frame new %1 --tag %2 [--device-type ID])",
     "das Projekt %1 enthält keine Instanz %2 (anlegen mit: trivex-frame new %1 --tag %2 [--device-type ID])"},
    {Words::CommunicationSet, "communication set: %1", "Kommunikation gesetzt: %1"},
    {Words::NotOffline, "the DTM did not go offline", "das DTM ist nicht offline gegangen"},
    {Words::NotReleased, "the DTM did not release", "das DTM hat sich nicht freigegeben"},
    {Words::NotStored, "the instance could not be stored: %1", "die Instanz konnte nicht gespeichert werden: %1"},
    {Words::AlreadyHolds, "the project %1 already holds an instance %2", "das Projekt %1 enthält bereits eine Instanz %2"},
    {Words::NoFolder, "the project %1 is no folder", "das Projekt %1 ist kein Ordner"},
    {Words::NoSuchDeviceType, "the DTM serves no device type %1", "das DTM bedient keinen Gerätetyp %1"},
    {Words::SeveralDeviceTypes, "the DTM serves several device types, choose one with --device-type: %1",
     "das DTM bedient mehrere Gerätetypen, wählen Sie einen mit --device-type: %1"},
    {Words::DeviceType, "device type: %1 by %2, version %3 (manufacturer %4, device type %5)",
     "Gerätetyp: %1 von %2, Version %3 (Hersteller %4, Gerätetyp %5)"},
    {Words::NoDataset, "the DTM holds no dataset", "das DTM hält keinen Datensatz"},
    {Words::NoCommunication, "the DTM has no communication to connect through",
     "das DTM hat keine Kommunikation, über die es verbinden kann"},
    {Words::ConnectFailed, "connect failed: %1", "Verbinden fehlgeschlagen: %1"},
    {Words::ConnectRefused, "the DTM refused to connect (0x%1)", "das DTM hat das Verbinden abgelehnt (0x%1)"},
    {Words::NoConnectionInTime, "time-out: no connection to %1 within %2 s",
     "Zeitüberschreitung: keine Verbindung mit %1 innerhalb von %2 s"},
    {Words::CouldNotConnect, "could not connect to %1", "keine Verbindung mit %1 möglich"},
    {Words::ConnectedTo, "connected to %1", "verbunden mit %1"},
    {Words::IdentifyStopped, "the connect was stopped before the device was identified",
     "das Verbinden wurde angehalten, bevor das Gerät erkannt war"},
    {Words::NotIdentified, "the device was not identified within %1 s", "das Gerät wurde nicht innerhalb von %1 s erkannt"},
    {Words::Disconnected, "disconnected", "getrennt"},
    {Words::DownloadTimedOut, "download timed out: ", "download: Zeitüberschreitung: "},
    {Words::DownloadLead, "download: ", "download: "},
    {Words::LockNotInTime, "the write lock was not written again within %1 s",
     "der Schreibschutz wurde nicht innerhalb von %1 s wieder geschrieben"},
    {Words::MayBeUnlocked, "the device may be left unlocked: %1", "das Gerät ist möglicherweise ohne Schreibschutz: %1"},
    {Words::EndedBeforeStop, "the download had ended before the stop reached it: every record was written; %1",
     "das Schreiben war beendet, bevor das Anhalten es erreichte: jeder Befehl wurde geschrieben; %1"},
    {Words::Requested, "%1 requested (%2)", "%1 angefordert (%2)"},
    {Words::Running, "%1 running, %2 s, DTM status %3", "%1 läuft, %2 s, DTM-Zustand %3"},
    {Words::TransferTimedOut,
     "time-out: %1 did not report its end within %2 s (the device application reports the end of a transfer "
     "chain); it is cancelled",
     "Zeitüberschreitung: %1 hat sein Ende nicht innerhalb von %2 s gemeldet (die Geräteanwendung meldet das Ende "
     "einer Übertragungskette); es wird abgebrochen"},
    {Words::UploadTimedOut, "upload timed out: the project keeps what it held",
     "upload: Zeitüberschreitung: das Projekt behält, was es hielt"},
    {Words::LockNotLeft, "the DTM did not release its dataset lock", "das DTM hat die Sperre seines Datensatzes nicht freigegeben"},
    {Words::ReportedFailed,
     "the device application reported the transfer as failed (stopped, aborted or the connection lost)",
     "die Geräteanwendung hat die Übertragung als fehlgeschlagen gemeldet (angehalten, abgebrochen oder die "
     "Verbindung verloren)"},
    {Words::Failed, "%1 failed: %2", "%1 fehlgeschlagen: %2"},
    {Words::Succeeded, "%1 finished: success", "%1 beendet: erfolgreich"},
    {Words::StoredNot, "%1 finished: the device holds the new values, but the project was not stored: %2",
     "%1 beendet: das Gerät hält die neuen Werte, aber das Projekt wurde nicht gespeichert: %2"},
    {Words::FdtApplication, "FDT application", "FDT-Anwendung"},
    {Words::OpensWindow, "opens a window", "öffnet ein Fenster"},
    {Words::Hidden, "hidden", "verborgen"},
    {Words::Enabled, "enabled", "verfügbar"},
    {Words::Disabled, "disabled", "nicht verfügbar"},
    {Words::FunctionRunning, "running", "läuft"},
    {Words::FunctionsOffered, "functions offered in the phase %1 (%2, user level %3): %4",
     "angebotene Funktionen in der Phase %1 (%2, Benutzerstufe %3): %4"},
    {Words::NoFunction, "the DTM offers no function %1 in the phase %2 (offered: %3)",
     "das DTM bietet in der Phase %2 keine Funktion %1 an (angeboten: %3)"},
    {Words::NoneOffered, "none", "keine"},
    {Words::ExportAsksForFile, "function %1 is the export, which asks for a file: use trivex-frame export PROJECT FILE",
     "Funktion %1 ist der Export, der nach einer Datei fragt: verwenden Sie trivex-frame export PROJEKT DATEI"},
    {Words::Starting, "starting %1 as %2", "starte %1 als %2"},
    {Words::Invoking, "invoking %1 as %2", "rufe %1 als %2 auf"},
    {Words::WaitingForWindow, "%1 opened a window: waiting until it is closed",
     "%1 hat ein Fenster geöffnet: warte, bis es geschlossen ist"},
    {Words::WaitingAtMost, "%1: waiting at most %2 s for its end", "%1: warte höchstens %2 s auf das Ende"},
    {Words::InvokeTimedOut, "time-out: %1 did not report its end within %2 s; %3",
     "Zeitüberschreitung: %1 hat sein Ende nicht innerhalb von %2 s gemeldet; %3"},
    {Words::WindowAskedToClose, "its window is asked to close", "sein Fenster wird gebeten zu schließen"},
    {Words::EndsWithRelease, "it ends with the release of the DTM", "es endet mit der Freigabe des DTM"},
    {Words::NoExport, "the DTM offers no export in the phase %1", "das DTM bietet in der Phase %1 keinen Export an"},
    {Words::ExportTimedOut, "time-out: the export did not report its end within %1 s",
     "Zeitüberschreitung: der Export hat sein Ende nicht innerhalb von %1 s gemeldet"},
    {Words::ExportNotAsked, "the DTM did not ask where to export (%1)", "das DTM hat nicht gefragt, wohin exportiert wird (%1)"},
    {Words::NoExportFile, "the DTM wrote no export file at %1: %2 (%3)", "das DTM hat keine Exportdatei %1 geschrieben: %2 (%3)"},
    {Words::NoCause, "the DTM gave no cause", "das DTM hat keinen Grund genannt"},
    {Words::ExportFailed,
     "the DTM reported the export as failed: the applet's data could not be saved first, so the file may hold older "
     "data (%1)",
     "das DTM hat den Export als fehlgeschlagen gemeldet: die Daten des Applets konnten nicht zuerst gespeichert "
     "werden, die Datei enthält daher möglicherweise ältere Daten (%1)"},
    {Words::HandlerError, "an error left an event handler: %1", "ein Fehler hat eine Ereignisbehandlung verlassen: %1"},
    {Words::TimeOut, "time-out", "Zeitüberschreitung"},
    {Words::Progress, "%1: sequence %2", "%1: Schritt %2"},
    {Words::ProgressRecord, "%1: sequence %2, record %3", "%1: Schritt %2, Befehl %3"},
    {Words::NoText, "(no text)", "(kein Text)"},
    {Words::TheMessage, "the message \"%1\"", "die Meldung \"%1\""},
    {Words::Answered, "%1: %2 answered %3", "%1: %2 beantwortet mit %3"},
    {Words::ChangedWithUnit, "%1 is %2 %3 in the project, not %4 %5 as stored",
     "%1 ist im Projekt %2 %3, nicht %4 %5 wie gespeichert"},
    {Words::Changed, "%1 is %2 in the project, not %3 as stored", "%1 ist im Projekt %2, nicht %3 wie gespeichert"},
    {Words::OnlyDefaults, "the project holds the description's defaults: read the device, or choose a default dataset",
     "das Projekt hält die Vorgabewerte der Beschreibung: lesen Sie das Gerät, oder wählen Sie einen Vorgabedatensatz"},
    {Words::NoItem, "%1 is no item of this device's description: ignored",
     "%1 ist kein Wert der Beschreibung dieses Geräts: nicht beachtet"},
    {Words::MissingTakesTwin, "%1 is missing from the stored project: it takes the value of %2",
     "%1 fehlt im gespeicherten Projekt: er übernimmt den Wert von %2"},
    {Words::Missing, "%1 is missing from the stored project", "%1 fehlt im gespeicherten Projekt"},
    {Words::ManyMissing,
     "%1 items are missing from the stored project (%2 and %3 more): they hold the description's defaults, which a "
     "download does not send; show --sources lists them",
     "%1 Werte fehlen im gespeicherten Projekt (%2 und %3 weitere): sie halten die Vorgabewerte der Beschreibung, "
     "die ein download nicht sendet; show --sources führt sie auf"},
    {Words::DeviceOwn, "%1 is the device's own: %2, not %3 as stored", "%1 ist ein Wert des Geräts: %2, nicht %3 wie gespeichert"},
    {Words::RangeWithoutSpan, "the range %1 to %2 is %3 to %4 %5: a range needs a span",
     "der Messbereich %1 bis %2 ist %3 bis %4 %5: ein Messbereich braucht eine Messspanne"},
    {Words::CurveFallsBack,
     "the user curve falls back: %1 (point %2 of %3) is %4, not above %5 of %6 before it; the device takes only a "
     "curve whose X values rise",
     "die Benutzerkennlinie fällt zurück: %1 (Punkt %2 von %3) ist %4, nicht größer als %5 davor mit %6; das Gerät "
     "nimmt nur eine Kennlinie mit steigenden X-Werten"},
};

constexpr bool InOrder()
{
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].words != static_cast<Words>(i))
            return false;
    return std::size(kRows) == static_cast<std::size_t>(Words::Count);
}
static_assert(InOrder(), "every text has its row, in the order of Words");

} // namespace

comm::TextLanguage Language()
{
    // The user's locale does not change while the program runs.
    static const comm::TextLanguage language = ::Language::GetLanguageCode() == QLatin1String("049")
                                                   ? comm::TextLanguage::German
                                                   : comm::TextLanguage::English;
    return language;
}

QString Say(Words words)
{
    const Row& row = kRows[static_cast<std::size_t>(words)];
    return QString::fromUtf8(Language() == comm::TextLanguage::German ? row.german : row.english);
}

} // namespace framewords
