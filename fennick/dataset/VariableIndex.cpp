#include "fennick/dataset/VariableIndex.h"
#include "fennick/services/XMLHelper.h"

const QString& VariableIndex::ListPath()
{
    static const QString path = QStringLiteral("//FDT/DtmDevice/ExportedVariables/fdt:DtmVariables");
    return path;
}

void VariableIndex::Refresh(const DocumentPtr& document)
{
    // A document that died since leaves an expired pointer, never a match;
    // a list taken out of the tree is no list any more.
    if (m_valid && document && m_document.lock() == document && m_list.Parent())
        return;
    m_displays.clear();
    m_variables.clear();
    m_list = xml::XmlNode();
    m_document = document;
    m_valid = false;
    if (!document)
        return;
    m_list = XMLHelper::SelectFdtNode(*document, ListPath());
    // A document without the list yet gets it later (a new dataset is built
    // piece by piece): only a found list is kept.
    if (!m_list)
        return;
    // fdt:DtmVariable/fdt:Value/fdt:Display below the list, in document
    // order, walked rather than asked of XPath: the stored instance's load
    // reads the index first, and the walk costs a fraction of the query.
    const auto next = [this](xml::XmlNode node, QLatin1String name) {
        while (node && !node.IsElementNamed(name, m_list))
            node = node.NextSibling();
        return node;
    };
    const QLatin1String variableName("DtmVariable"), valueName("Value"), displayName("Display");
    const auto firstDisplay = [&](const xml::XmlNode& variable) {
        for (xml::XmlNode value = next(variable.FirstChild(), valueName); value;
             value = next(value.NextSibling(), valueName))
            if (const xml::XmlNode display = next(value.FirstChild(), displayName))
                return display;
        return xml::XmlNode();
    };
    // The variables first, then the names with the map sized for them: a
    // project may store tens of thousands, and a map grown one by one
    // moves them all again at each step.
    QList<xml::XmlNode> displays;
    for (xml::XmlNode variable = next(m_list.FirstChild(), variableName); variable;
         variable = next(variable.NextSibling(), variableName)) {
        m_variables.append({variable.Attribute(QStringLiteral("name")), variable});
        displays.append(firstDisplay(variable));
    }
    m_displays.reserve(m_variables.size());
    for (qsizetype i = 0; i < m_variables.size(); ++i)
        Name(m_variables[i], displays.at(i));
    m_valid = true;
}

void VariableIndex::Name(Variable& variable, const xml::XmlNode& display)
{
    // Document order: the first variable of a name that has a display is the one that counts.
    const auto found = m_displays.find(variable.name);
    if (found == m_displays.end()) {
        m_displays.insert(variable.name, display);
        return;
    }
    variable.repeated = true;
    if (found->IsNull())
        *found = display;
}

xml::XmlNode VariableIndex::List(const DocumentPtr& document)
{
    Refresh(document);
    return m_list;
}

xml::XmlNode VariableIndex::Display(const DocumentPtr& document, const QString& name)
{
    Refresh(document);
    return m_displays.value(name);
}

const QList<VariableIndex::Variable>& VariableIndex::Variables(const DocumentPtr& document)
{
    Refresh(document);
    return m_variables;
}

void VariableIndex::Add(const DocumentPtr& document, const QString& name, const xml::XmlNode& display)
{
    Refresh(document);
    if (!m_valid)
        return;
    // display < fdt:Value < fdt:DtmVariable
    m_variables.append({name, display.Parent().Parent()});
    Name(m_variables.last(), display);
}

void VariableIndex::Invalidate()
{
    m_valid = false;
    m_displays.clear();
    m_variables.clear();
    m_list = xml::XmlNode();
}
