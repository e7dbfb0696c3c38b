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
    for (xml::XmlNode variable = next(m_list.FirstChild(), variableName); variable;
         variable = next(variable.NextSibling(), variableName)) {
        const QString name = variable.Attribute(QStringLiteral("name"));
        m_variables.append({name, variable});
        for (xml::XmlNode value = next(variable.FirstChild(), valueName); value;
             value = next(value.NextSibling(), valueName))
            for (xml::XmlNode display = next(value.FirstChild(), displayName); display;
                 display = next(display.NextSibling(), displayName)) {
                // Document order: the first variable of a name is the one that counts.
                if (!m_displays.contains(name))
                    m_displays.insert(name, display);
            }
    }
    m_valid = true;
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
    if (!m_displays.contains(name))
        m_displays.insert(name, display);
    // display < fdt:Value < fdt:DtmVariable
    m_variables.append({name, display.Parent().Parent()});
}

void VariableIndex::Invalidate()
{
    m_valid = false;
    m_displays.clear();
    m_variables.clear();
    m_list = xml::XmlNode();
}
