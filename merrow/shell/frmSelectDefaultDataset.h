#pragma once
// The dialog "Create new device dataset": the user picks a device type, a
// pressure range and a static pressure range from the default-dataset
// database of the device's bus kind and series (an SQLite file beside the
// device description); OK writes the database's item values for that choice
// into the applet's dataset. Every query argument is a bound parameter.
#include "merrow/shell/PioPage.h"
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QSqlQuery;

namespace pioitems {
class PioAppItem;
}

class frmSelectDefaultDataset : public PioPage {
    Q_OBJECT
public:
    // The stored queries of a default-dataset database (see kQueries).
    enum class Query {
        DeviceTypes,
        DeviceTypePRanges,
        DeviceTypePstatRangesSorted,
        GeneralDevicedata,
        SpecificDevicedata,
        PRangeData,
        PstatRangeData,
        PRangePstatRangeData,
    };

    explicit frmSelectDefaultDataset(QWidget* parent = nullptr);
    ~frmSelectDefaultDataset() override;

    // Shows the dialog modally over owner, with the view reference; returns
    // when it has closed. A device without default datasets gets the message
    // and no dialog.
    // True when the user chose a dataset and it was written.
    static bool ShowModal(QWidget* owner, const std::shared_ptr<IViewEx>& view);

    // The database file of a bus kind (0 HART, 1 PROFIBUS, 2 FOUNDATION
    // Fieldbus) and HART device type number; empty when the device has none.
    static QString DatabaseFile(int commType, const QString& deviceType);
    // The query's name, as the database's view is called.
    static QString QueryName(Query query);

    // Opens the database of the device in the description directory and keeps
    // it; raises ComError when there is none or it cannot be opened.
    void OpenDatabase();

    void lstDeviceID_Click();
    void lstPRanges_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void OnFirstActivation() override;

private:
    struct DeviceTypeRow {
        QString label;
        QString description;
    };
    // A step of writing the dataset that failed: the query and why.
    struct WriteFailure {
        QString step;
        QString description;
    };

    void BuildControls();
    pioitems::PioAppItem* AppItem(const char* name, const char* item);
    // The query run with its arguments bound; raises ComError when it fails.
    QSqlQuery Open(Query query, const QVariantList& arguments);
    // Raises ComError when the query's rows lack one of the columns.
    static void RequireColumns(const QSqlQuery& result, Query query, const QStringList& columns);
    // The texts of the named columns of every row; raises ComError.
    std::vector<QStringList> ReadRows(Query query, const QVariantList& arguments, const QStringList& columns);
    void FillDeviceTypes();
    // Fills a list without raising its selection events, then selects the
    // first entry (which runs its selection) when there is one.
    // Range lists show their numbers in the user's format; every entry keeps its stored label.
    void FillList(QListWidget& list, const QStringList& labels, bool ranges = false);
    // One value of the dataset: the item, its text and the query it came from.
    struct Row {
        QString name;
        QString value;
        Query query;
    };
    std::optional<WriteFailure> WriteDataset(const QString& deviceType, const QString& pRange,
                                             const QString& pstatRange);
    // The rows of the query appended to rows; raises ComError when it fails.
    void ReadRecords(Query query, const QVariantList& arguments, std::vector<Row>& rows);
    // Writes the value into its item as an edit of the user would; the reason
    // when the item does not exist or refuses the value, empty when written.
    QString ApplyValue(const QString& name, const QString& value);
    // The item's text; ok false when there is no such item or it cannot be read.
    QString ReadValue(const QString& name, bool& ok) const;
    // A value of the device's own that the project holds as it was read from
    // the device, other than what the dataset is made for and a connect reads
    // again: the dataset does not write it.
    bool KeepsDevicesValue(const QString& name) const;
    // The caption the user knows an item by: its page's, else its description's label.
    QString ItemCaption(const QString& name) const;
    // A value of the item as the user reads it: an enumeration's entry by its text.
    QString ShownValue(const QString& name, const QString& value) const;
    // The unit code a unit item holds; none when it holds no unit code.
    std::optional<int16_t> UnitCodeOf(const QString& unitItem) const;
    // A value given in the unit of a unit item, as it was before the dataset
    // was written (unitCode 0: the unit item held no unit code).
    struct HeldValue {
        QString unitItem;
        int16_t unitCode;
        QString item;
        QString text;
    };
    // A unit the flow block copies from its block while it runs in automatic
    // mode, given by the dataset without that block's unit: the block's unit
    // item takes the dataset's unit too, so that the copy and its source
    // name one unit and no number is read in the other. Before the rows
    // are put in the order of their stages.
    void CoupleCopiedUnits(std::vector<Row>& dataset) const;
    // The values given in a unit that the dataset does not set.
    std::vector<HeldValue> HeldInUnits(const std::vector<Row>& dataset) const;
    // Each held value whose unit the dataset changed and that no rule gave a
    // value of its own, converted into its new unit; what its item does not
    // take is added to refused.
    void ConvertIntoNewUnits(const std::vector<HeldValue>& held, QStringList& refused);
    void ReportReadFailure(const QString& description);
    QString Caption() const;
    // Unloads the page and closes its dialog with the result.
    void Unload(int result);
    void CloseDatabase();

    pioitems::PioAppItem* m_appDeviceType = nullptr;
    pioitems::PioAppItem* m_appTDXPath = nullptr;
    pioitems::PioAppItem* m_appCountryCode = nullptr;
    pioitems::PioAppItem* m_appCurrentSequence = nullptr;
    pioitems::PioAppItem* m_appInCompatibleDataset = nullptr;
    pioitems::PioAppItem* m_appUniversal = nullptr;
    QListWidget* m_lstDeviceID = nullptr;
    QListWidget* m_lstPRanges = nullptr;
    QListWidget* m_lstPStatRanges = nullptr;
    QLabel* m_lblDeviceDescription = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;

    const QString m_connectionName;
    // The HART device type code whose datasets are offered (read as the database opens).
    qlonglong m_typeCode = 0;
    QSqlDatabase m_database;
    // The device-type rows, read once; the description of the selected
    // device type is taken from them by position.
    std::vector<DeviceTypeRow> m_deviceTypes;
};
