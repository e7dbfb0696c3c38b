#pragma once
// What the DTM made of a stored project's values as the project opened: the
// rules that keep dependent parameters consistent run on every value that
// enters (a range held within the sensor limits, a copy set from its
// source), so the project may hold another value than its stored file
// gives. The frame names each such item, so that no value a user wrote into
// the file changes without a word before it is shown or downloaded.
#include <QList>
#include <QString>
#include <QStringList>

namespace entered {

struct Change {
    QString item;
    QString stored; // the stored file's text
    QString held;   // the project's text as the DTM holds it
};

// The items whose text in held (the DTM's parameter document) differs from
// stored (the stored parameter document); numbers are compared as numbers
// at single precision, the DTM's own variables ("&&...") not at all. Items
// the stored document does not give are not compared.
QList<Change> Changes(const QString& stored, const QString& held);

// "ITEM is HELD in the project, not STORED as stored": texts longer than 40
// characters quoted by their first 40.
QString Line(const Change& change);

// What the stored document and the DTM's do not share, one line for each
// item: a stored item the DTM does not hold, as its description does not
// know it ("ITEM is no item of this device's description: ignored"), and an
// item the DTM holds that the stored document does not give ("ITEM is
// missing from the stored project"). The DTM's own variables ("&&...") are
// not named; nothing when either document does not parse.
QStringList Unmatched(const QString& stored, const QString& held);

} // namespace entered
