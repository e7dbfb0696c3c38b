#pragma once
// The view the applet host starts with every device applet, and the frame of
// the always-started components. At start it loads the hidden host form (whose
// control item handler registers the form's rule controls), creates the
// components in their fixed order, keeps them under their keys in Components
// and registers them; the end of an upload is forwarded to its receivers in a
// fixed order, and so are values that entered the dataset by another road:
// the values the project holds at start, a reload of the stored values, a
// dataset file, a download about to write. Destroy takes everything down
// again.
#include "corvane/frame/clsCompCol.h"
#include "corvane/rules/TwinItems.h"
#include "corvane/rules/EnteredRanges.h"
#include "platform/comm/TransferOutcome.h"
#include "pioextensions/clsAppItemCollection.h"
#include "pioextensions/IViewEx.h"
#include "platform/applet/View.h"
#include "platform/automation/ClassRegistry.h"
#include <QMap>
#include <QObject>
#include <QPointer>
#include <memory>

class IChangeUnitValue;
class IPioForm;
class frmRecordItemHandler;

class clsStartAlwaysView : public QObject,
                           public automation::ComObject,
                           public applet::View,
                           public IViewEx,
                           public std::enable_shared_from_this<clsStartAlwaysView> {
    Q_OBJECT
public:
    static inline const QString kProgId = QStringLiteral("Corvane.clsStartAlwaysView");
    static inline const QString kClassId = QStringLiteral("{EC63AAA5-5134-4693-B25E-AAF0142D062A}");

    clsStartAlwaysView();
    ~clsStartAlwaysView() override;
    clsStartAlwaysView(const clsStartAlwaysView&) = delete;
    clsStartAlwaysView& operator=(const clsStartAlwaysView&) = delete;

    // View
    void SetAppletItemManagRef(int32_t lViewHandle, const std::shared_ptr<applet::clsAppletItemManager>& manager,
                               int32_t& result) override;
    void Show(int32_t& result) override;
    void Hide(int32_t& result) override;
    void Destroy(int32_t& result) override;
    void NotifyChanged(int32_t lAppletItemHandle, bool bShadowValue, int32_t lStateInfo, int32_t lUserLong,
                       int32_t& result) override;
    // Why the values the view was started with were refused (a range the
    // rules could keep within the sensor limits only by turning it round);
    // "" when they were taken.
    QString Refusal() const override { return m_refusal; }

    // IViewEx
    std::shared_ptr<applet::clsAppletItemManager> appletItemManagerRef() const override { return m_manager; }
    void UnRegisterView() override {}

    // The components, created empty on first use.
    clsCompCol& Components();
    bool Started() const { return m_started; }
    // The hidden host form while started; none before and after.
    frmRecordItemHandler* HostForm() const;

    // Values entered the dataset (how says by which road, for the trace):
    // each twin pair is given one value (before: the pairs as they stood
    // before, where the road knows it), then the receivers set what their
    // rules derive. What changed is traced and marks the dataset changed,
    // so that the command that loaded it stores it. Returns why a pair could
    // not be given one value, and a range left without a span; empty on
    // success and while not started.
    // spanless: the ranges as the values entered, judged before the view
    // was started; else they are judged here before the rules run.
    QString ValuesEntered(const QString& how, const twins::PairTexts* before = nullptr,
                          const std::optional<EnteredRanges::Spanless>* spanless = nullptr);
    // The values enter again as the project opened with them, those the
    // project lacked now holding what the device gave: each value of the
    // stored file that the rules set otherwise as the project opened takes
    // its stored value again, then ValuesEntered. So what the rules derived
    // from a value nobody gave (a unit, a limit) they derive from the
    // device's, and from the stored values, not from what they had made of
    // them. Only ValuesEntered where the values did not enter by the project's
    // opening (an upload, a dataset file, a reload replaced them).
    QString EnterAgain(const QString& how);
    // What the project holds that no device takes and no rule may mend: a
    // range that entered without a span (until an upload replaces it); none when none.
    std::optional<EnteredRanges::Spanless> EntryFault() const;
    // The ranges the rules set as the values entered by values of the
    // device's own that the connected device holds otherwise take their
    // ends again as they entered (EnteredRanges::GiveBack); each range given back.
    QList<EnteredRanges::GivenBack> GiveBackRuledRanges();
    // Before a download: each twin pair is given one value as above (a
    // value a default dataset wrote into one item only), nothing else; a
    // copy the user edited on a page keeps the edit.
    // Returns the failure in words; `refused`, when given, then names the
    // item that refused its twin's value.
    QString AlignTwins(const QString& how, twins::Refused* refused = nullptr);
    // Why the project's values, read from a device, no longer fit the
    // connected one: its software revision or its flow function (as the
    // device last reported them) differ from those the values entered with,
    // so that units and values the rules forced there are not the device's.
    // Each value that differs (the device's, the project's); none when they
    // fit, or when the values did not come from a device.
    QList<comm::TransferOutcome::Value> DeviceIdentityChanged() const;

public slots:
    // The upload fan-out; ignored while not started.
    void m_UploadDownloadMgr_UploadCompleted();

private:
    void CreateComponents();
    // Calls each receiver: the host form for kHostFormReceiver, else the
    // component of that key; a component this frame does not carry is traced.
    template <class FormCall, class ComponentCall>
    void TellReceivers(const std::vector<QString>& receivers, const QString& what, FormCall formCall,
                       ComponentCall componentCall);
    // Keeps refusal as the view's; true (result: the values refused) when
    // there is one.
    bool Refused(const QString& refusal, int32_t& result);
    // The refresh after the host reloaded its values.
    void OnReload(int32_t itemState);
    // The dataset's revision and flow function as its values entered.
    void RememberIdentity();
    // Traces what the values hold that no device takes; the item manager's
    // open notes keep it only for the values the project opened with.
    void TellEntryFaults();
    // Gives the item manager's open notes what the values hold that no device
    // takes, when they are those the project opened with (opened), else none.
    void NoteEntryFaults(bool opened);
    // ValuesEntered, the receivers told only where tell is set.
    QString Derive(const QString& how, const twins::PairTexts* before, bool tell, twins::Refused* refused = nullptr);

    std::shared_ptr<applet::clsAppletItemManager> m_manager;
    int32_t m_viewHandle = 0;
    std::unique_ptr<frmRecordItemHandler> m_form;
    std::unique_ptr<clsCompCol> m_components;
    std::shared_ptr<IStartAlwaysComp> m_UploadDownloadMgr;
    bool m_started = false;
    QString m_refusal;
    std::optional<EnteredRanges::Spanless> m_entryFault;
    // The ranges as the values entered, and as the rules then left them.
    EnteredRanges::Snapshot m_enteredRanges;
    EnteredRanges::Snapshot m_ruledRanges;
    // Converts a range given back into the unit it holds now.
    std::shared_ptr<IChangeUnitValue> m_converter;
    // Each item's value (by handle from 1) as the project opened, before any
    // rule ran, whether the stored file gave it, and whether the rules set a
    // value of the project's otherwise as it opened; empty once other values
    // replaced them.
    struct EnteredValue {
        QVariant value;
        bool stored = false;
        bool ruled = false;
    };
    QList<EnteredValue> m_openedWith;
    // "currentSequence", bound to hear the refresh of a reload.
    clsAppItemCollection m_reload;
    // Item name -> its text when the values entered.
    QMap<QString, QString> m_enteredIdentity;
};
