#pragma once
// The dataset's variables by name. A lookup by XPath walks the whole
// document, so reading every variable of a stored instance one query at a
// time grows with the square of the dataset; the index walks the variables
// list once and answers each name from a map.
//
// It also holds every variable of the list, in document order, with its
// name and whether an earlier variable has that name: a project that opens
// looks at each stored name, refuses one stored twice and drops those the
// description does not know, without walking the tree again or keeping
// another set of the names.
//
// The index belongs to one document: it is rebuilt when asked about another
// one (the dataset was replaced or repaired) and after Invalidate(). The
// owner keeps it in step with the variables it creates (Add) and invalidates
// it when it removes one, so the index never holds a detached node.
#include "platform/xml/XmlDocument.h"
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class VariableIndex {
public:
    using DocumentPtr = std::shared_ptr<xml::XmlDocument>;
    struct Variable {
        QString name;
        xml::XmlNode element; // the fdt:DtmVariable
        bool repeated = false; // an earlier variable of the list has this name
    };

    // The variables list of the document, null when it has none.
    xml::XmlNode List(const DocumentPtr& document);
    // The fdt:Display element of the first variable of that name that has
    // one; null when there is none.
    xml::XmlNode Display(const DocumentPtr& document, const QString& name);
    // Every fdt:DtmVariable of the list, in document order.
    const QList<Variable>& Variables(const DocumentPtr& document);
    // A variable just appended to the document's list, with its display.
    void Add(const DocumentPtr& document, const QString& name, const xml::XmlNode& display);
    void Invalidate();

    // The path of the variables list in the dataset.
    static const QString& ListPath();

private:
    void Refresh(const DocumentPtr& document);
    // Enters the name of a variable just listed, with its display (null: none).
    void Name(Variable& variable, const xml::XmlNode& display);

    std::weak_ptr<xml::XmlDocument> m_document;
    bool m_valid = false;
    xml::XmlNode m_list;
    // Every name of the list, with the display of its first variable that has one (null: none has).
    QHash<QString, xml::XmlNode> m_displays;
    QList<Variable> m_variables;
};
