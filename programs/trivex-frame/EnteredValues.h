#pragma once
// What the DTM made of a stored project's values as the project opened: the
// rules that keep dependent parameters consistent run on every value that
// enters (a range held within the sensor limits, a copy set from its
// source), so the project may hold another value than its stored file
// gives. The frame names each such item, so that no value a user wrote into
// the file changes without a word before it is shown or downloaded.
#include <QHash>
#include <QList>
#include <memory>
#include <QString>
#include <QStringList>

namespace applet {
class clsAppletItemManager;
}

namespace entered {

struct Change {
    QString item;
    QString stored; // the stored file's text
    QString held;   // the project's text as the DTM holds it
    // A range's end: its unit in words as stored and as held.
    QString storedUnit;
    QString heldUnit;
};

// The variables of a parameter document: each name with the display text of
// its first variable, and the names in order; empty for a document that does
// not parse. A stored project may hold tens of thousands: the document is
// read once for all that is told of it.
struct Values {
    QHash<QString, QString> texts;
    QStringList names; // sorted
};
Values Read(const QString& document);

// The items whose text in held (the DTM's parameter document) differs from
// stored (the stored parameter document); numbers are compared as numbers
// at single precision, the DTM's own variables ("&&...") not at all. Items
// the stored document does not give are not compared. A range's end whose
// unit differs is compared with its unit (manager gives the unit's words
// and converts): the same number in another unit is another value, unless
// both units give it the same (a 0 of two pressure units).
QList<Change> Changes(const Values& stored, const Values& held,
                      const std::shared_ptr<applet::clsAppletItemManager>& manager = nullptr);

// "ITEM is HELD in the project, not STORED as stored": texts longer than 40
// characters quoted by their first 40; a range's end with its unit.
QString Line(const Change& change);

// What the stored document and the DTM do not share, one line for each
// item: a stored item the DTM does not hold, as its description does not
// know it ("ITEM is no item of this device's description: ignored"), and an
// item the DTM holds that the stored document does not give ("ITEM is
// missing from the stored project", with ": it takes the value of TWIN"
// where its twin gave it one). A project holding nothing but the
// description's defaults (a project just made by new) is named once instead
// of each item, and one that lacks more than 20 items in one line that
// names the first. The DTM's own variables ("&&...") are not named; nothing
// when the stored document does not parse.
QStringList Unmatched(const Values& stored, const applet::clsAppletItemManager& manager);

// Each value of the project as the item manager holds it, one line an item
// (persistent items, in the description's order): "NAME<TAB>SOURCE<TAB>VALUE",
// the source "stored", "twin ITEM", "device", "rule ITEM" (the item whose
// change ran it; "rule" alone when none is known) or "default".
QStringList SourceLines(const applet::clsAppletItemManager& manager);

} // namespace entered
