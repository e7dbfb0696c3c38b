// The status bar says where the window's dataset came from, and a project
// keeps it: a dataset read from the device says "Source: Device" also when
// the project is opened again later. What a project holds otherwise than its
// stored file as it opens is told once the window shows.
#include "platform/applet/IFbInstanceData.h"
#include "platform/applet/ParameterInfo.h"
#include "tests/merrow/endtoend/CorvaneDeviceApplet.h"
#include <QMap>

using namespace merrowtest;

namespace {

// The project's instance data: what the host stores, by item name.
class ProjectStore : public applet::IFbInstanceData {
public:
    int32_t fncC2VBString(int32_t, QString& text) override
    {
        text.clear();
        return 0;
    }
    int32_t ReadParameter(const QVariant&, const QString&, const QString& name, QVariant& value) override
    {
        value = values.contains(name) ? QVariant(values.value(name)) : QVariant();
        return 0;
    }
    int32_t WriteParameter(const QVariant&, const QString&, const QString&, const QVariant&) override { return 0; }
    int32_t WriteParameterInfo(const QVariant&, const QString&, const applet::clsParameterInfo& info) override
    {
        values[info.Name()] = info.Value().toString();
        return 0;
    }
    int32_t DeleteParameter(const QVariant&, const QString&, const QString&) override { return 0; }
    int32_t OpenInstance(const QVariant&, const QString&, int32_t) override { return 0; }
    int32_t CloseInstance(const QVariant&, const QString&) override { return 0; }

    QMap<QString, QString> values;
};

// A project stored as a new applet of the user's country holds it.
std::shared_ptr<ProjectStore> StoredProject(int country)
{
    const auto project = std::make_shared<ProjectStore>();
    CorvaneDeviceApplet applet;
    if (!applet.Ready())
        return project;
    applet.PutNumber(QStringLiteral("&&private&&countrycode"), country);
    for (int32_t handle = 1; handle <= applet.manager->ItemCount(); ++handle)
        if (const applet::AppletItem* item = applet.manager->Item(handle); item && item->IsPersistent())
            project->values.insert(item->Name(), applet::ItemValue::ToText(item->Type(), item->Value(), item->Style()));
    return project;
}

} // namespace

TEST(DatasetSource, ReadFromTheDeviceIsShownAndKeptWithTheProject)
{
    const auto project = std::make_shared<ProjectStore>();
    {
        CorvaneDeviceApplet applet;
        PIO_REQUIRE_APPLET(applet);
        int32_t code = -1;
        applet.host->fncSetDBInstance(project, code);
        ASSERT_EQ(code, 0);
        frmMain* window = applet.StartConnectedWithTheDevicesDataset();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->PanelText(2), "Source: Device");
        applet.host->SaveToDatabase(0, code);
        ASSERT_EQ(code, 0);
    }

    // The project opened again, without a device.
    CorvaneDeviceApplet reopened;
    int32_t code = -1;
    reopened.host->fncSetDBInstance(project, code);
    ASSERT_EQ(code, 0);
    reopened.host->LoadFromDatabase(0, code);
    ASSERT_EQ(code, 0);
    frmMain* window = reopened.Start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PanelText(2), "Source: Device");
}

// As a project opens, the window names, in the user's language and each
// value by its caption, a value the store lacks (kept by the device, or taken
// from the stored item that carries the same device value), one the rules
// set otherwise as it entered, and a stored item the DTM dropped as none of
// this device's; a project that opens as stored opens without a word.
TEST(DatasetSource, WhatTheProjectHoldsOtherwiseThanStoredIsToldAsItOpens)
{
    for (const int country : {1, 49}) {
        const auto project = std::make_shared<ProjectStore>();
        {
            CorvaneDeviceApplet applet;
            PIO_REQUIRE_APPLET(applet);
            applet.PutNumber(QStringLiteral("&&private&&countrycode"), country);
            for (int32_t handle = 1; handle <= applet.manager->ItemCount(); ++handle)
                if (const applet::AppletItem* item = applet.manager->Item(handle); item && item->IsPersistent())
                    project->values.insert(item->Name(), applet::ItemValue::ToText(item->Type(), item->Value(), item->Style()));
            int32_t code = -1;
            applet.host->fncSetDBInstance(project, code);
            ASSERT_EQ(code, 0);
            applet.host->LoadFromDatabase(0, code);
            ASSERT_EQ(code, 0);
            EXPECT_TRUE(applet.manager->OpenNotes().isEmpty());
            ASSERT_NE(applet.Start(), nullptr);
            piotest::Settle();
            EXPECT_TRUE(applet.dialogs.Requests().empty());
        }
        ASSERT_TRUE(project->values.remove(QStringLiteral("ptrbLowFlowCutOff")));
        ASSERT_TRUE(project->values.remove(QStringLiteral("pbMessage")));
        project->values[QStringLiteral("pbDeviceMessage")] = QStringLiteral("KEPT IN THE BLOCK");
        project->values[QStringLiteral("ptrbDamping")] = QStringLiteral("2.5");
        project->values[QStringLiteral("aiDPPvFtime")] = QStringLiteral("1.5");
        CorvaneDeviceApplet reopened;
        reopened.PutNumber(QStringLiteral("&&private&&countrycode"), country);
        int32_t code = -1;
        reopened.host->fncSetDBInstance(project, code);
        ASSERT_EQ(code, 0);
        reopened.host->LoadFromDatabase(0, code);
        ASSERT_EQ(code, 0);
        // The DTM drops a stored item its description does not know: of a
        // project of another description maybe thousands, which the message counts.
        for (int i = 0; i < 22; ++i)
            reopened.manager->AddOpenNote({applet::OpenNote::Kind::Dropped, QStringLiteral("pbMesage%1").arg(i), QString(), QString()});
        ASSERT_NE(reopened.Start(), nullptr);
        ASSERT_TRUE(piotest::RunUntil([&] { return !reopened.dialogs.Requests().empty(); }));
        const QString told = reopened.dialogs.Requests().back().text;
        const QStringList lines = told.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 22) << told.toStdString();
        EXPECT_EQ(lines.back(), country == 1 ? "... and 5 more." : "... und 5 weitere.");
        EXPECT_EQ(lines.at(0), global::LoadLocalizedText(3950).section(QLatin1Char('\n'), 0, 0));
        EXPECT_TRUE(reopened.manager->OpenNotes().isEmpty()) << "told once";
        if (country == 49) {
            EXPECT_EQ(lines.at(1), "Nachricht fehlt im gespeicherten Projekt: Das Projekt übernimmt dafür KEPT IN THE BLOCK "
                                   "aus den gespeicherten Werten.");
            EXPECT_EQ(lines.at(2), "Schleichmengenunterdrückung fehlt im gespeicherten Projekt: Beim Schreiben in das Gerät "
                                   "behält das Gerät seinen Wert.");
            EXPECT_EQ(lines.at(3), "Dämpfung ist im Projekt 2,5, nicht 1,5 wie gespeichert.");
            continue;
        }
        EXPECT_EQ(lines.at(1), "Message is missing from the stored project: the project takes KEPT IN THE BLOCK for it "
                               "from the stored values.");
        EXPECT_EQ(lines.at(2), "Zero Adjuster is missing from the stored project: writing to the device leaves the "
                               "device's value.");
        EXPECT_EQ(lines.at(3), "Damping is 2.5 in the project, not 1.5 as stored.");
        EXPECT_EQ(lines.at(4), "pbMesage0 is no value of this device: the project opened without it.");
    }
}

// A stored range without a span opens (an upload or an edit mends it), and
// the window names it once by the captions of its ends in the user's
// language, also when the stored values were loaded again before it showed.
TEST(DatasetSource, ARangeStoredWithoutASpanIsToldOnceAsTheProjectOpens)
{
    for (const int country : {1, 49}) {
        const auto project = StoredProject(country);
        project->values[QStringLiteral("ptrbScaleIn0")] = QStringLiteral("0");
        project->values[QStringLiteral("ptrbScaleIn100")] = QStringLiteral("0");
        CorvaneDeviceApplet reopened;
        PIO_REQUIRE_APPLET(reopened);
        reopened.PutNumber(QStringLiteral("&&private&&countrycode"), country);
        int32_t code = -1;
        reopened.host->fncSetDBInstance(project, code);
        ASSERT_EQ(code, 0);
        for (int load = 0; load < 2; ++load) {
            reopened.host->LoadFromDatabase(0, code);
            ASSERT_EQ(code, 0);
        }
        ASSERT_NE(reopened.Start(), nullptr);
        ASSERT_TRUE(piotest::RunUntil([&] { return !reopened.dialogs.Requests().empty(); }));
        const QString told = reopened.dialogs.Requests().back().text;
        const QString range = country == 1
                                  ? QStringLiteral("The range Lower Range Value to Upper Range Value is 0 to 0 mbar: a range "
                                                   "needs a span.")
                                  : QStringLiteral("Der Messbereich Messanfang bis Messende ist 0 bis 0 mbar: Ein Messbereich "
                                                   "braucht eine Spanne.");
        EXPECT_EQ(told.count(range), 1) << told.toStdString();
        EXPECT_TRUE(told.split(QLatin1Char('\n')).contains(range)) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("ptrb"))) << told.toStdString();
    }
}
