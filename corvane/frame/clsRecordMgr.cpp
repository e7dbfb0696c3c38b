#include "corvane/frame/clsRecordMgr.h"
#include "corvane/frame/AbortRequest.h"
#include "corvane/rules/Module1.h"
#include "corvane/rules/TwinItems.h"
#include "mvtrivexhelper/clsDebugInfo.h"
#include "mvtrivexhelper/clsDeviceInfo.h"
#include "pioextensions/IViewEx.h"
#include "pioextensions/enmRegMask.h"
#include "platform/applet/AppletStates.h"
#include "platform/applet/AppletTrace.h"
#include "platform/applet/Description.h"
#include "platform/applet/TdxFileParser.h"
#include "platform/applet/UnitTable.h"
#include "platform/applet/ValueEncoding.h"
#include "platform/applet/ItemValue.h"
#include "platform/applet/clsAppletItemManager.h"
#include "platform/automation/ComError.h"
#include "platform/comm/hart/HartStatus.h"
#include "platform/dialogs/DialogTypes.h"
#include <QStringList>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

const QString kSource = QStringLiteral("clsRecordMgr");
const QString kRecordHandler = QStringLiteral("RecordItem_StatusChanged");

// The items of the component: applet item and key.
struct ItemRow {
    const char* name;
    const char* key;
};
const ItemRow kItems[] = {
    {"abortSequences", "abortSequences"},
    {"&&private&&Connect", "ConnectionStatus"},
    {"currentRecord", "currentRecord"},
    {"currentRecordState", "currentRecordState"},
    {"currentResponseCode", "currentResponseCode"},
    {"currentSequence", "currentSequence"},
    {"_mfrDeviceTypeHART", "DeviceTypeHART"},
};
// "ActiveForms" and "EngineeringContext" come from Module1::AddMessageBoxItems.

constexpr int kConnected = applet::ConnectState::Connected;
constexpr int kDeviceType139 = 139;
constexpr int32_t kStyleOkOnly = 4160;           // system modal, information, OK
constexpr int32_t kStyleAbortRetryIgnore = 4162; // system modal, information, Abort/Retry/Ignore
constexpr int kTextParameterError = 1218;        // "Error writing/reading parameter!"
// What the question names the record by: the function and the command.
constexpr int kTextFunctionCommand = 1262;       // "%1 (command %2):\n%3"
constexpr int kTextCommand = 1263;               // "Command %1:\n%2"
constexpr int kTextFunction = 1264;              // "%1:\n%2"

// The function the user knows a transfer chain's sequences by; any other
// sequence by the name the label table gives it in the user's language.
struct ChainFunction {
    const char* prefix;
    int textId;
};
const ChainFunction kChainFunctions[] = {
    {"upload", 1260},             // "Load from device"
    {"ReadBeforeDownload", 1260},
    {"download", 1261},           // "Save to device"
    {"SetUserCurve", 1261},
    {"WriteBeforeDownload", 1261},
    {"PostDownload", 1261},
};


const QString kStaticPressureScaleIn = QStringLiteral("Read_Write_PTRB_STATIC_PRESSURE_SCALE_IN");
const QString kSetUpperRangeValue = QStringLiteral("Read_Write_PTRB_SET_UPPER_RANGE_VALUE");

// Record states that mean "no valid response" (failed read/write without answer or too short).
const std::initializer_list<int> kHartNoResponseStates = {17, 18, 33, 34};
// Record states the record runner ends at once, without a repeat: an answer
// refused as no answer to its request, and a request never built.
const std::initializer_list<int> kInvalidAnswerStates = {19, 35};
const std::initializer_list<int> kNotSentStates = {21, 37};
const std::initializer_list<int> kFailedStates = {16, 32};
const std::initializer_list<int> kFieldbusIgnoredStates = {18, 34};

// The HART rules for a failed record (states 16 and 32), first matching row
// wins. An empty list matches any value.
enum class HartEffect { Abort, Accept, TakeDeviceValue, Refused, Repeat, RangeMessage, Message };
struct HartRow {
    std::vector<int> commands;
    std::vector<int> codes;
    bool deviceType139;
    HartEffect effect;
};
// Warnings of a write the device carried out: with the nearest value it can
// hold, and with a span narrower than its minimum.
constexpr int kCodeNearestValue = 8;
constexpr int kCodeSpanTooSmall = 14;
// The device does not know the command: harmless for a read, a write it did not carry out.
constexpr int kCodeNotImplemented = 64;
// The data of a response follows the command, response code and device status.
constexpr int kResponseDataOffset = 3;
const HartRow kHartRows[] = {
    {{225}, {2, 38}, false, HartEffect::Abort},
    {{223}, {24}, false, HartEffect::Accept},
    {{248, 249}, {}, true, HartEffect::Accept},
    {{}, {0, 34}, false, HartEffect::Accept},
    {{}, {kCodeNearestValue, kCodeSpanTooSmall}, false, HartEffect::TakeDeviceValue},
    {{}, {kCodeNotImplemented}, false, HartEffect::Refused},
    {{}, {32}, false, HartEffect::Repeat},
    {{}, {9, 10}, false, HartEffect::RangeMessage},
    {{}, {}, false, HartEffect::Message},
};
// Range-setting commands: their codes 9 and 10 show the texts at id code + 100.
const std::initializer_list<int> kRangeCommands = {36, 37, 43, 130, 131, 227, 228};
constexpr int kRangeTextOffset = 100;
// The range write, whose codes 9 and 10 the texts of those ids describe.
constexpr int kWriteRangeCommand = 35;

// The PROFIBUS and FOUNDATION Fieldbus rules before the message step, first
// matching row wins: by record name (empty: any), by the module not being a
// differential pressure module, by error class and code (-1: any).
enum class FieldbusEffect { Ignore, Repeat };
struct FieldbusRow {
    QString record;
    bool notDifferentialModule;
    int errorClass;
    int errorCode;
    FieldbusEffect effect;
};
const FieldbusRow kFieldbusRows[] = {
    {kSetUpperRangeValue, false, -1, -1, FieldbusEffect::Ignore},
    {kStaticPressureScaleIn, true, -1, -1, FieldbusEffect::Ignore},
    {QString(), false, 12, 2, FieldbusEffect::Repeat},
};
constexpr int kFieldbusClassFactor = 100;

// The record answer of each button; Abort requests the shared abort instead.
constexpr int32_t kAbortInstead = -1;
struct ButtonAnswer {
    dialogs::DialogResult button;
    int32_t action;
};
const ButtonAnswer kButtonAnswers[] = {
    {dialogs::DialogResult::Ok, applet::RecordAction::Accept},
    {dialogs::DialogResult::Retry, applet::RecordAction::Repeat},
    {dialogs::DialogResult::Ignore, applet::RecordAction::Ignore},
    {dialogs::DialogResult::Abort, kAbortInstead},
};

bool Contains(const std::initializer_list<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
bool Matches(const std::vector<int>& list, int value)
{
    return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
}

// The byte at index, or -1 when the response is shorter.
int ByteAt(const QByteArray& bytes, int index)
{
    return index < bytes.size() ? static_cast<uint8_t>(bytes[index]) : -1;
}

// Runs one step of the record callback; its errors are traced and the callback goes on.
template <class Fn>
void Step(const char* what, Fn&& fn)
{
    try {
        fn();
    } catch (const automation::ComError& error) {
        applet::AppletTrace::Error(
            QStringLiteral("%1.RecordItem_StatusChanged: %2: %3").arg(kSource, QLatin1String(what), error.description()));
    } catch (const std::exception& error) {
        applet::AppletTrace::Error(QStringLiteral("%1.RecordItem_StatusChanged: %2: %3")
                                       .arg(kSource, QLatin1String(what), QString::fromLocal8Bit(error.what())));
    }
}

} // namespace

clsRecordMgr::clsRecordMgr() = default;

clsRecordMgr::~clsRecordMgr() = default;

void clsRecordMgr::Register(const std::shared_ptr<IViewEx>& myView)
{
    if (m_registered)
        return;
    const auto manager = myView ? myView->appletItemManagerRef() : nullptr;
    if (!manager) {
        const QString description = QStringLiteral("The view has no applet item manager");
        applet::AppletTrace::Error(QStringLiteral("%1.Register: %2").arg(kSource, description));
        throw automation::ComError(automation::E_FAIL_, description, kSource + QStringLiteral(".Register"));
    }
    m_debugMode = clsDebugInfo().InDebugMode().toBool();
    m_view = myView;
    m_manager = manager;
    auto deviceInfo = std::make_shared<clsDeviceInfo>();
    deviceInfo->Register(manager);
    m_deviceInfo = deviceInfo;
    for (const ItemRow& row : kItems)
        m_items.Add(QLatin1String(row.name), false, 0, nullptr, QString(), QLatin1String(row.key));
    Module1::AddMessageBoxItems(m_items);
    HookRecords(manager);
    m_items.Register(manager);
    try {
        m_records.Register(manager);
    } catch (const automation::ComError&) {
        // Leave nothing half bound behind.
        m_items.UnRegister();
        m_records.UnRegister();
        throw;
    }
    m_registered = true;
}

void clsRecordMgr::HookRecords(const std::shared_ptr<applet::clsAppletItemManager>& manager)
{
    std::shared_ptr<applet::TdxFileParser> dictionary;
    manager->GetDataDictionary(dictionary);
    if (!dictionary) {
        applet::AppletTrace::Error(QStringLiteral("%1.Register: no data dictionary; no record is hooked").arg(kSource));
        return;
    }
    const QString kind = QStringLiteral("Sequence");
    int32_t count = 0;
    int32_t error = 0;
    dictionary->fncNumberOfEntries(kind, count, error);
    if (error != 0 || count <= 0)
        return;
    int32_t handle = 0;
    dictionary->fncGetFirstEntryHandle(kind, handle, error);
    while (error == 0 && count > 0) {
        QString text;
        QStringList records;
        int32_t recordCount = 0;
        int32_t recordsError = 0;
        dictionary->fncGetSequenceRecords(handle, text, recordsError, records, recordCount);
        if (recordsError != 0)
            applet::AppletTrace::Error(
                QStringLiteral("%1.Register: records of sequence entry %2 not read").arg(kSource).arg(handle));
        for (const QString& record : records)
            m_records.Add(record, false, 0, REGISTER_STATE | REGISTER_RESPONSE | REGISTER_CONTROL, this,
                          kRecordHandler);
        --count;
        if (count > 0)
            dictionary->fncGetNextEntryHandle(handle, error);
    }
}

void clsRecordMgr::UnRegister()
{
    if (!m_registered)
        return;
    m_items.UnRegister();
    m_records.UnRegister();
    m_registered = false;
}

void clsRecordMgr::Abort()
{
    // The abort answers the running record itself; repeats are answered at
    // once, so none is left waiting here.
}

void clsRecordMgr::recordItem_StatusChanged(const QString& name, int status)
{
    if (!m_registered)
        return;
    if (status == applet::RecordState::WriteActive)
        emit WriteStarting(name);
    // A record answered busy stays named until it is sent again or another record runs.
    if (status == applet::RecordState::ReadActive || status == applet::RecordState::WriteActive
        || name.compare(m_busyRecord, Qt::CaseInsensitive) != 0)
        m_busyRecord.clear();
    std::shared_ptr<clsRecordItem> record;
    QByteArray response;
    Step("record", [&] { record = m_records.Item(name); });
    Step("currentRecordState", [&] { m_items.Item(QStringLiteral("currentRecordState"))->SetUIntValue(status); });
    Step("response", [&] {
        if (record)
            response = record->ResponseCode();
    });
    NoteWritten(name, status, response);
    Step("currentResponseCode", [&] {
        // The item takes the response at its own length, whatever it held before.
        const auto item = m_items.Item(QStringLiteral("currentResponseCode"));
        if (!item->IsRegistered())
            throw automation::ComError(automation::E_FAIL_, QStringLiteral("currentResponseCode is not registered"));
        int32_t failed = 0;
        item->Manager()->fncPutOctetsValue(item->ItemHandle(), response, failed);
        if (failed != 0)
            throw automation::ComError(automation::E_FAIL_, QStringLiteral("currentResponseCode not written"));
    });
    NoteFailure(name, status, response);
    if (status == applet::RecordState::Ready) {
        Step("currentRecord", [&] { m_items.Item(QStringLiteral("currentRecord"))->SetStringValue(QString()); });
        if (name.compare(m_repeatRecord, Qt::CaseInsensitive) == 0) {
            m_repeatRecord.clear();
            m_repeats = 0;
        }
        emit RecordEnded(name);
        return;
    }
    Step("currentRecord", [&] { m_items.Item(QStringLiteral("currentRecord"))->SetStringValue(name); });
    if (!record)
        return;
    if (!Connected()) {
        Answer(*record, applet::RecordAction::Accept);
        return;
    }
    Step("CommType", [&] {
        switch (m_deviceInfo->CommType()) {
        case enmCommType::HART:
            HartRules(*record, status, response);
            break;
        case enmCommType::PROFIBUS:
        case enmCommType::ff:
            FieldbusRules(*record, status, response);
            break;
        }
    });
}

void clsRecordMgr::HartRules(clsRecordItem& record, int status, const QByteArray& response)
{
    if (Contains(kInvalidAnswerStates, status) || Contains(kNotSentStates, status))
        return; // ended by the runner: the transfer fails there
    if (Contains(kHartNoResponseStates, status)) {
        RepeatBounded(record, QStringLiteral("no valid response (state %1)").arg(status));
        return;
    }
    if (!Contains(kFailedStates, status))
        return;
    const int command = ByteAt(response, 0);
    const int code = ByteAt(response, 1);
    if (code < 0) {
        // Without a response code there is nothing to look up: the general text.
        applet::AppletTrace::Error(QStringLiteral("%1: record %2 failed with a response of %3 bytes")
                                       .arg(kSource, record.Name())
                                       .arg(response.size()));
        HartMessage(record, QString(), code, response);
        return;
    }
    bool deviceType139 = false;
    Step("DeviceTypeHART",
         [&] { deviceType139 = m_items.Item(QStringLiteral("DeviceTypeHART"))->UIntValue() == kDeviceType139; });
    for (const HartRow& row : kHartRows) {
        if (!Matches(row.commands, command) || !Matches(row.codes, code) || (row.deviceType139 && !deviceType139))
            continue;
        switch (row.effect) {
        case HartEffect::Abort:
            RequestAbort(QStringLiteral("record %1: command %2 answered %3").arg(record.Name()).arg(command).arg(code));
            return;
        case HartEffect::Accept:
            ForgetFailure(record.Name());
            Answer(record, applet::RecordAction::Accept);
            return;
        case HartEffect::TakeDeviceValue:
            // A read answered with a warning has nothing of the device to take.
            if (!TakeDeviceValues(record, response, code) && code == kCodeNearestValue)
                break;
            ForgetFailure(record.Name());
            Answer(record, applet::RecordAction::Accept);
            return;
        case HartEffect::Refused:
            // The record ends; a write among them fails the transfer it
            // belongs to, and so does a read: what it was to read is not the
            // device's, and a transfer that ends well says it was read.
            if (IsWriteRecord(record)) {
                Refuse(record, command, Text(code), code);
            } else {
                m_transferFailed = true;
                applet::AppletTrace::Error(QStringLiteral("%1: the device did not answer the read of record %2 (command %3): %4")
                                               .arg(kSource, record.Name())
                                               .arg(command)
                                               .arg(code));
            }
            Answer(record, applet::RecordAction::Accept);
            return;
        case HartEffect::Repeat:
            // Busy is no failure while the record is sent again: a stop in
            // between ends a record the device never refused. Only a device
            // that stays busy fails it.
            if (RepeatBounded(record, QStringLiteral("device busy (response code %1)").arg(code))) {
                ForgetFailure(record.Name());
                m_busyRecord = record.Name();
            }
            return;
        case HartEffect::RangeMessage:
            HartMessage(record, RangeReason(command, code), code, response);
            return;
        case HartEffect::Message: {
            bool lookupFailed = false;
            QString text = Text(code, &lookupFailed);
            if (lookupFailed)
                text = QStringLiteral("Responsecode %1").arg(code);
            HartMessage(record, text, code, response);
            return;
        }
        }
    }
}

QString clsRecordMgr::RangeReason(int command, int code)
{
    if (Contains(kRangeCommands, command))
        return Text(code + kRangeTextOffset);
    // Codes 9 and 10 name the range values of the range write only; another
    // command with a meaning of its own for them (a zero adjustment or a
    // calibration point that takes the applied value) is asked about by that
    // meaning, from the table the window and the command line name codes by.
    const auto byte = static_cast<uint8_t>(code);
    if (command != kWriteRangeCommand && comm::hasCommandSpecificMeaning(byte, command)) {
        bool german = false;
        Step("CountryCode", [&] { german = m_deviceInfo->CountryCode() == Module1::kCountryGerman; });
        return comm::responseCodeName(byte, command, german ? comm::TextLanguage::German : comm::TextLanguage::English);
    }
    return Text(code);
}

bool clsRecordMgr::Connected()
{
    bool connected = false;
    Step("ConnectionStatus",
         [&] { connected = m_items.Item(QStringLiteral("ConnectionStatus"))->UIntValue() == kConnected; });
    return connected;
}

void clsRecordMgr::NoteWritten(const QString& name, int status, const QByteArray& response)
{
    if (status == applet::RecordState::WriteActive || status == applet::RecordState::ReadActive) {
        m_active = name;
        m_writing = status == applet::RecordState::WriteActive ? name : QString();
        return;
    }
    // Only the end of the record under way counts, not a state shown at registration.
    if (name.compare(m_active, Qt::CaseInsensitive) != 0)
        return;
    m_active.clear();
    // A stopped record ends without a response: its request went out, and
    // whether the device carried it out is known once a later request goes
    // out (the connection sends one at a time, after the answer before it).
    // A request that never went out has no response either.
    const bool answered = response.size() >= 2 && !NoValidAnswer(status);
    if (!response.isEmpty() && !m_stoppedInFlight.isEmpty())
        m_written << std::exchange(m_stoppedInFlight, QString());
    if (status == applet::RecordState::Ready && name.compare(m_writing, Qt::CaseInsensitive) == 0) {
        if (answered)
            m_written << name;
        else
            m_stoppedInFlight = name;
    }
    m_writing.clear();
}

void clsRecordMgr::NoteFailure(const QString& name, int status, const QByteArray& response)
{
    if (Contains(kFailedStates, status) || NoValidAnswer(status)) {
        if (!m_failure.record.isEmpty())
            return;
        const bool answered = !NoValidAnswer(status) && response.size() >= 2;
        // A request that never went out waited behind the write stopped on
        // its way: that write is the one left without an answer.
        if (response.isEmpty() && !m_stoppedInFlight.isEmpty()) {
            m_failure = Failure{m_stoppedInFlight, -1, comm::TransferOutcome::kNoResponseCode, true};
            return;
        }
        m_failure = Failure{name, ByteAt(response, 0), answered ? ByteAt(response, 1) : -1, !response.isEmpty()};
        if (Contains(kInvalidAnswerStates, status))
            m_failure.noAnswer = NoAnswer::Invalid;
        if (Contains(kNotSentStates, status)) {
            m_failure.noAnswer = NoAnswer::NotSent;
            m_failure.sent = false;
            m_failure.notEncoded = NotEncoded(name);
        }
    } else if (status != applet::RecordState::Ready) {
        // Sent again: it fails only if the repeat does.
        ForgetFailure(name);
    }
}

bool clsRecordMgr::NoValidAnswer(int status)
{
    return Contains(kHartNoResponseStates, status) || Contains(kInvalidAnswerStates, status)
           || Contains(kNotSentStates, status);
}

comm::TransferOutcome::Value clsRecordMgr::NotEncoded(const QString& recordName) const
{
    // The first field of the request that cannot carry its item's value, as
    // the record runner found it when it built the request.
    const auto description = m_manager ? m_manager->GetDescription() : nullptr;
    const applet::DescRecord* described = description ? description->FindRecord(recordName) : nullptr;
    QByteArray data(described ? described->requestLength : 0, '\0');
    for (const applet::FieldLayout& field : described ? described->request : QList<applet::FieldLayout>()) {
        if (field.item.isEmpty())
            continue;
        const applet::AppletItem* item = m_manager->Item(m_manager->HandleOf(field.item));
        if (!item)
            return {field.item, QString(), QString(), QString()};
        if (!applet::ValueEncoding::Encode(field, item->Type(), item->Value(), data)) {
            // As the user reads it, whatever form the item stores it in.
            QString text;
            int32_t failed = 0;
            m_manager->fncReadString(item->Handle(), text, false, failed);
            return {field.item, QString(), failed == 0 ? text : applet::ItemValue::ToText(item->Type(), item->Value()),
                    QString()};
        }
    }
    return {};
}

void clsRecordMgr::ForgetFailure(const QString& name)
{
    if (name.compare(m_failure.record, Qt::CaseInsensitive) == 0)
        m_failure = Failure{};
}

bool clsRecordMgr::IsWriteRecord(const clsRecordItem& record) const
{
    const auto description = m_manager ? m_manager->GetDescription() : nullptr;
    const applet::DescRecord* described = description ? description->FindRecord(record.Name()) : nullptr;
    return described && described->kind != applet::RecordKind::Read;
}

bool clsRecordMgr::TwinTold(const QList<Difference>& told, const QString& item, const QString& taken)
{
    const twins::TwinPair* pair = twins::FindPair(item);
    if (!pair)
        return false;
    const QString twin = item.compare(QLatin1String(pair->standard), Qt::CaseInsensitive) == 0
                             ? QLatin1String(pair->block)
                             : QLatin1String(pair->standard);
    return std::any_of(told.cbegin(), told.cend(), [&](const Difference& difference) {
        return difference.taken == taken && difference.items.contains(twin, Qt::CaseInsensitive);
    });
}

QStringList clsRecordMgr::CarriedItems(const QString& recordName) const
{
    const auto description = m_manager ? m_manager->GetDescription() : nullptr;
    const applet::DescRecord* described = description ? description->FindRecord(recordName) : nullptr;
    QStringList items;
    if (!described)
        return items;
    for (const applet::FieldLayout& field : described->request) {
        const twins::TwinPair* pair = field.item.isEmpty() ? nullptr : twins::FindPair(field.item);
        const bool twinListed = pair
                                && (items.contains(QLatin1String(pair->standard), Qt::CaseInsensitive)
                                    || items.contains(QLatin1String(pair->block), Qt::CaseInsensitive));
        if (!field.item.isEmpty() && !twinListed && !items.contains(field.item, Qt::CaseInsensitive))
            items << field.item;
    }
    return items;
}

QStringList clsRecordMgr::SetItems(const QString& recordName) const
{
    const QStringList carried = CarriedItems(recordName);
    QStringList set;
    for (const QString& name : carried) {
        const applet::AppletItem* item = m_manager ? m_manager->Item(m_manager->HandleOf(name)) : nullptr;
        if (item && (!item->IsShadowValid() || !applet::ItemValue::Equal(item->Type(), item->Value(), item->Shadow())))
            set << name;
    }
    return set.isEmpty() ? carried : set;
}

QString clsRecordMgr::Caption(const QString& name) const
{
    const auto description = m_manager ? m_manager->GetDescription() : nullptr;
    if (const applet::DescObject* object = description ? description->FindObject(name) : nullptr)
        return object->text;
    const applet::DescRecord* record = description ? description->FindRecord(name) : nullptr;
    return record ? record->text : QString();
}

QString clsRecordMgr::Unanswered() const
{
    if (!m_stoppedInFlight.isEmpty())
        return m_stoppedInFlight;
    if (m_failure.record.isEmpty() || m_failure.responseCode != comm::TransferOutcome::kNoResponseCode
        || !m_failure.sent || m_written.contains(m_failure.record, Qt::CaseInsensitive))
        return QString();
    const auto description = m_manager ? m_manager->GetDescription() : nullptr;
    const applet::DescRecord* described = description ? description->FindRecord(m_failure.record) : nullptr;
    return described && described->kind != applet::RecordKind::Read ? m_failure.record : QString();
}

bool clsRecordMgr::AnyRefused() const
{
    return std::any_of(m_differences.cbegin(), m_differences.cend(),
                       [](const Difference& difference) { return difference.kind == Difference::Kind::Refused; });
}

void clsRecordMgr::Refuse(const clsRecordItem& record, int command, const QString& reason, int responseCode)
{
    m_transferFailed = true;
    Difference refused;
    refused.kind = Difference::Kind::Refused;
    refused.items = SetItems(record.Name());
    refused.caption = Caption(record.Name());
    refused.record = record.Name();
    refused.command = command;
    refused.responseCode = responseCode;
    refused.reason = reason;
    m_differences << refused;
    applet::AppletTrace::Error(QStringLiteral("%1: the device did not carry out record %2 (command %3): %4")
                                   .arg(kSource, record.Name())
                                   .arg(command)
                                   .arg(reason));
}

bool clsRecordMgr::TakeDeviceValues(clsRecordItem& record, const QByteArray& response, int code)
{
    const auto description = m_manager ? m_manager->GetDescription() : nullptr;
    const applet::DescRecord* described = description ? description->FindRecord(record.Name()) : nullptr;
    if (!described || described->kind == applet::RecordKind::Read)
        return false;
    // The write was carried out: the device answers with what it now holds,
    // and the project takes that, so that it shows what the device holds.
    const QByteArray data = response.mid(kResponseDataOffset);
    QStringList taken;
    QStringList held;
    for (const applet::FieldLayout& field : described->response) {
        const int32_t handle = field.item.isEmpty() ? 0 : m_manager->HandleOf(field.item);
        const applet::AppletItem* item = m_manager->Item(handle);
        QVariant value;
        if (!item || !applet::ValueEncoding::Decode(field, item->Type(), item->Size(), data, value))
            continue;
        const QString name = item->Name();
        const QString now = applet::ItemValue::ToText(item->Type(), value);
        if (applet::ItemValue::Equal(item->Type(), value, item->Value())) {
            held << QStringLiteral("\"%1\" %2").arg(name, now);
            continue;
        }
        const QString before = applet::ItemValue::ToText(item->Type(), item->Value());
        if (m_manager->Write(handle, value, applet::WriteOrigin::Adjust)) {
            taken << QStringLiteral("%1 %2 (was %3)").arg(name, now, before);
            // Two items that carry one device value are one thing the user set: told once.
            if (TwinTold(m_differences, name, now))
                continue;
            Difference difference;
            difference.kind = Difference::Kind::Taken;
            difference.items = QStringList{name};
            difference.caption = Caption(name);
            difference.sent = before;
            difference.taken = now;
            difference.record = record.Name();
            difference.command = ByteAt(response, 0);
            difference.responseCode = code;
            m_differences << difference;
        }
    }
    // A warning on a write the device took as sent is told all the same.
    if (taken.isEmpty()) {
        Difference difference;
        difference.kind = Difference::Kind::TakenWithWarning;
        difference.items = CarriedItems(record.Name());
        difference.caption = Caption(record.Name());
        difference.taken = held.join(QStringLiteral(", "));
        difference.record = record.Name();
        difference.command = ByteAt(response, 0);
        difference.responseCode = code;
        m_differences << difference;
    }
    applet::AppletTrace::Info(QStringLiteral("%1: record %2: warning %3%4")
                                  .arg(kSource, record.Name())
                                  .arg(code)
                                  .arg(taken.isEmpty() ? QString() : QStringLiteral("; the project takes ") + taken.join(QStringLiteral(", "))));
    return true;
}

void clsRecordMgr::HartMessage(clsRecordItem& record, const QString& text, int responseCode,
                               const QByteArray& response)
{
    if (!BoxAllowedElsePassOver(record, QStringLiteral("response code %1").arg(responseCode)))
        return;
    const int32_t style = responseCode == 12 ? kStyleOkOnly : kStyleAbortRetryIgnore;
    const bool silent = SilentRecord();
    if (text.isEmpty()) {
        if (silent) {
            Answer(record, applet::RecordAction::Ignore);
            return;
        }
        ShowAndAnswer(record, Text(kTextParameterError), style, false, response);
        return;
    }
    if (!m_debugMode && silent) {
        Answer(record, applet::RecordAction::Ignore);
        return;
    }
    ShowAndAnswer(record, text, style, m_debugMode, response);
}

void clsRecordMgr::FieldbusRules(clsRecordItem& record, int status, const QByteArray& response)
{
    if (Contains(kFieldbusIgnoredStates, status)) {
        applet::AppletTrace::Info(
            QStringLiteral("%1: record %2 without valid response (state %3) passed over").arg(kSource, record.Name()).arg(status));
        Answer(record, applet::RecordAction::Ignore);
        return;
    }
    if (!Contains(kFailedStates, status))
        return;
    const QString current = CurrentRecord();
    bool notDifferential = false;
    Step("ModuleType",
         [&] { notDifferential = m_deviceInfo->ModuleType() != enmModuleType::DIFFERENTIAL_PRESSURE; });
    const int errorByte = ByteAt(response, 2);
    const int errorClass = errorByte < 0 ? -1 : errorByte >> 4;
    const int errorCode = errorByte < 0 ? -1 : errorByte & 0x0F;
    for (const FieldbusRow& row : kFieldbusRows) {
        if (!row.record.isEmpty() && current != row.record)
            continue;
        if (row.notDifferentialModule && !notDifferential)
            continue;
        if (row.errorClass >= 0 && (row.errorClass != errorClass || row.errorCode != errorCode))
            continue;
        if (row.effect == FieldbusEffect::Repeat) {
            RepeatBounded(record, QStringLiteral("device busy (error class %1, code %2)").arg(errorClass).arg(errorCode));
        } else {
            applet::AppletTrace::Info(QStringLiteral("%1: error of record %2 passed over").arg(kSource, current));
            Answer(record, applet::RecordAction::Ignore);
        }
        return;
    }
    if (!BoxAllowedElsePassOver(record, QStringLiteral("error byte %1").arg(errorByte)))
        return;
    QString text;
    if (errorByte < 0) {
        applet::AppletTrace::Error(QStringLiteral("%1: record %2 failed with a response of %3 bytes")
                                       .arg(kSource, record.Name())
                                       .arg(response.size()));
        text = Text(kTextParameterError);
    } else {
        text = Text(errorClass * kFieldbusClassFactor + errorCode);
    }
    if (text.isEmpty()) {
        applet::AppletTrace::Info(QStringLiteral("%1: record %2: error class %3 code %4 has no text; ignored")
                                      .arg(kSource, record.Name())
                                      .arg(errorClass)
                                      .arg(errorCode));
        Answer(record, applet::RecordAction::Ignore);
        return;
    }
    ShowAndAnswer(record, text, kStyleAbortRetryIgnore, m_debugMode, response);
}

bool clsRecordMgr::BoxAllowedElsePassOver(clsRecordItem& record, const QString& what)
{
    bool allowed = false;
    Step("message-box rule", [&] { allowed = Module1::MessageBoxAllowed(m_items); });
    if (allowed)
        return true;
    // Nobody can be asked: the record goes on, but the error must not pass as success.
    m_transferFailed = true;
    applet::AppletTrace::Error(
        QStringLiteral("%1: record %2 failed (%3) with no form open; ignored and the transfer marked failed")
            .arg(kSource, record.Name(), what));
    Answer(record, applet::RecordAction::Ignore);
    return false;
}

QString clsRecordMgr::RunningFunction()
{
    QString sequence;
    Step("currentSequence", [&] { sequence = m_items.Item(QStringLiteral("currentSequence"))->StringValue().trimmed(); });
    if (sequence.isEmpty())
        return QString();
    for (const ChainFunction& row : kChainFunctions)
        if (sequence.startsWith(QLatin1String(row.prefix), Qt::CaseInsensitive))
            return Text(row.textId);
    // Any other step by its name in the user's language, else by its description's text.
    int32_t countryCode = 0;
    Step("CountryCode", [&] { countryCode = m_deviceInfo->CountryCode(); });
    if (const QString name = m_manager ? applet::KnownName(*m_manager, sequence, countryCode) : QString(); !name.isEmpty())
        return name;
    const auto description = m_manager ? m_manager->GetDescription() : nullptr;
    const applet::DescSequence* described = description ? description->FindSequence(sequence) : nullptr;
    return described && !described->text.isEmpty() ? described->text : sequence;
}

void clsRecordMgr::ShowAndAnswer(clsRecordItem& record, const QString& text, int32_t style, bool detailed,
                                 const QByteArray& response)
{
    // The question names what was being done: the function and the command.
    bool hart = true;
    Step("CommType", [&] { hart = m_deviceInfo->CommType() == enmCommType::HART; });
    const int command = hart ? ByteAt(response, 0) : -1;
    const QString function = RunningFunction();
    QString prompt = text;
    if (!function.isEmpty() && command >= 0)
        prompt = Text(kTextFunctionCommand).arg(function).arg(command).arg(text);
    else if (command >= 0)
        prompt = Text(kTextCommand).arg(command).arg(text);
    else if (!function.isEmpty())
        prompt = Text(kTextFunction).arg(function, text);
    if (detailed) {
        const int byte3 = ByteAt(response, 3);
        const QString code = byte3 < 0 ? QStringLiteral("--") : QString::number(byte3, 16).toUpper();
        prompt = QStringLiteral("Record=%1, Responsecode=0x%2\n%3").arg(CurrentRecord(), code, text);
    }
    int32_t button = 0;
    Step("message box", [&] { button = Module1::ShowMessageOnTop(prompt, style, QString()); });
    // A write error the user passes over is a write the device did not carry out.
    // A fieldbus error is no HART command and response code: its text tells it.
    if (button == static_cast<int32_t>(dialogs::DialogResult::Ignore) && IsWriteRecord(record))
        Refuse(record, command, text, hart ? ByteAt(response, 1) : -1);
    AnswerByButton(record, button);
}

void clsRecordMgr::AnswerByButton(clsRecordItem& record, int32_t button)
{
    for (const ButtonAnswer& row : kButtonAnswers) {
        if (static_cast<int32_t>(row.button) != button)
            continue;
        if (row.action == kAbortInstead)
            RequestAbort(QStringLiteral("record %1: the user chose Abort").arg(record.Name()));
        else
            Answer(record, row.action);
        return;
    }
}

bool clsRecordMgr::RepeatBounded(clsRecordItem& record, const QString& why)
{
    if (record.Name().compare(m_repeatRecord, Qt::CaseInsensitive) != 0) {
        m_repeatRecord = record.Name();
        m_repeats = 0;
    }
    if (m_repeats >= kMaxRepeats) {
        m_repeatRecord.clear();
        m_repeats = 0;
        m_transferFailed = true;
        RequestAbort(QStringLiteral("record %1: %2 after %3 repeats").arg(record.Name(), why).arg(kMaxRepeats));
        return false;
    }
    ++m_repeats;
    // Answered at once: the applet host spaces the repeats of a record itself.
    Answer(record, applet::RecordAction::Repeat);
    return true;
}

void clsRecordMgr::Answer(clsRecordItem& record, int32_t action)
{
    Step("DoAction", [&] { record.DoAction(action); });
}

void clsRecordMgr::RequestAbort(const QString& why)
{
    applet::AppletTrace::Error(QStringLiteral("%1: abort requested: %2").arg(kSource, why));
    Step("abortSequences", [&] { corvane::RequestAbort(m_manager); });
}

QString clsRecordMgr::Text(int32_t textId, bool* lookupFailed)
{
    QString text;
    bool failed = true;
    Step("text", [&] {
        text = Module1::LoadLocalizedText(m_deviceInfo->CountryCode(), textId);
        failed = false;
    });
    if (lookupFailed)
        *lookupFailed = failed;
    return text;
}

QString clsRecordMgr::CurrentRecord()
{
    QString name;
    Step("currentRecord", [&] { name = m_items.Item(QStringLiteral("currentRecord"))->StringValue(); });
    return name;
}

bool clsRecordMgr::SilentRecord()
{
    bool silent = false;
    Step("ModuleType", [&] {
        silent = m_deviceInfo->ModuleType() != enmModuleType::DIFFERENTIAL_PRESSURE
                 && CurrentRecord() == kStaticPressureScaleIn;
    });
    return silent;
}
