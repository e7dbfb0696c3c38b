#pragma once
// The device's print-out: builds an HTML page from the report templates that
// the installation holds beside the device description (chosen by bus, module
// type or flow function, PID function, linearisation type and language), adds
// the rows of the user linearisation table and, on a print request, writes
// the page and opens the print viewer on it.
//
// The page is rebuilt on a print request ("generateHTMLPrintOut" 1), when the
// linearisation type changes, and at the end of every "GetDeviceInfo" run that
// reached the adjust-active state. Only the print request opens the viewer.
//
// The installation is only read: the templates are made where it is made,
// and the pages go to the user's own report folder (the cache folder, where
// the viewer looks), never beside the description. A page is written there
// by a print request, and again at each rebuild after one (the viewer shows
// the latest); a command that only reads writes nothing. A template the page
// needs that is missing or unreadable, and a path longer than kMaxPathLength,
// fail the report: the print request says so in words, writes nothing and
// opens no viewer.
#include "corvane/frame/IStartAlwaysComp.h"
#include "pioextensions/clsAppItemCollection.h"
#include "pioextensions/clsSeqItemCollection.h"
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

class IDeviceInfo;

class clsReportFactory : public QObject, public IStartAlwaysComp {
    Q_OBJECT
public:
    static inline const QString kCountryCode = QStringLiteral("&&private&&countrycode");
    static inline const QString kTdxPath = QStringLiteral("&&private_PM&&TDXPath");
    static inline const QString kPtrbModulType = QStringLiteral("ptrbModulType");
    static inline const QString kPtrbLinType = QStringLiteral("ptrbLinType");
    static inline const QString kGenerateHTMLPrintOut = QStringLiteral("generateHTMLPrintOut");
    static inline const QString kPtrbTabActualNumber = QStringLiteral("ptrbTabActualNumber");
    static inline const QString kGetDeviceInfo = QStringLiteral("GetDeviceInfo");
    static inline const QString kPrintViewProgId = QStringLiteral("Quorvix.clsHTMLPrintView");
    // The longest file path the report reads or writes.
    static constexpr int kMaxPathLength = 255;
    // The texts of a report that could not be made.
    static constexpr int32_t kTextTemplateMissing = 2100;
    static constexpr int32_t kTextNotWritten = 2101;
    static constexpr int32_t kTextNoModuleTemplate = 2102;

    clsReportFactory();
    ~clsReportFactory() override;
    clsReportFactory(const clsReportFactory&) = delete;
    clsReportFactory& operator=(const clsReportFactory&) = delete;

    void Register(const std::shared_ptr<IViewEx>& myView) override;
    void UnRegister() override;
    void Abort() override {}
    void HandleUploadCompleted() override {}

    // Builds the page, and writes it with its two copies where a print
    // request wrote them before. Raises what reading the device information
    // or the items raises. True when the page was built (and written where
    // due); false, the reason in Failure() (traced), otherwise.
    bool CreateGeneralViewTemplate();

    bool Registered() const { return m_registered; }
    // The page of the last build that succeeded.
    const QByteArray& Page() const { return m_page; }
    // Why the last build or write failed, in the user's language; empty when it did not.
    const QString& Failure() const { return m_failure; }
    // The folder the pages were written into (empty until a print request
    // wrote them).
    const QString& OutputFolder() const { return m_outputFolder; }
    // The user's report folder: where the pages go.
    static QString ReportFolder();

public slots:
    void appGenerateHTMLPrintOut_ValueChanged2(const QString& Value, bool suppressRule);
    void appPtrbLinType_ValueChanged2(const QString& Value, bool suppressRule);
    void seqGetDeviceInfo_StatusChanged(int32_t sequenceStatus);

private:
    void StartPrintView();
    // Writes the page and its copies into the report folder; false, the
    // reason in m_failure, when it could not.
    bool WritePages();
    // Fails the build with the text of the id (%1, %2 filled), traced.
    bool Fail(int32_t textId, const QString& first, const QString& second);
    // Tells the user why the print request made no report.
    void TellFailure();

    bool m_registered = false;
    bool m_getDeviceInfoAdjusting = false; // a "GetDeviceInfo" run reached adjust-active
    QString m_outputFolder;
    QByteArray m_page;
    QString m_failure;
    // The names of the last build's page and copies.
    QString m_pageName;
    QStringList m_copyNames;
    std::shared_ptr<applet::clsAppletItemManager> m_manager;
    std::shared_ptr<IDeviceInfo> deviceInfo;
    clsAppItemCollection items;
    clsSeqItemCollection sequences;
    std::shared_ptr<clsAppItem> appCountryCode;
    std::shared_ptr<clsAppItem> appTdxPath;
    std::shared_ptr<clsAppItem> appPtrbModulType;
    std::shared_ptr<clsAppItem> appPtrbLinType;
    std::shared_ptr<clsAppItem> appGenerateHTMLPrintOut;
    std::shared_ptr<clsAppItem> appPtrbTabActualNumber;
    std::shared_ptr<clsSequenceItem> seqGetDeviceInfo;
};
