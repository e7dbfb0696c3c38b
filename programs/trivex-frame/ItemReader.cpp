#include "ItemReader.h"

QString ItemReader::Read(const QString& name)
{
    const bool attached = Attached();
    if (!attached && !Attach())
        return QString();
    const QString text = Text(name);
    if (!attached)
        Detach();
    return text;
}
