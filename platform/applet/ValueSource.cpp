#include "platform/applet/ValueSource.h"

namespace applet {

QString SourceName(ValueSource source)
{
    switch (source) {
    case ValueSource::Default:
        return QStringLiteral("default");
    case ValueSource::Stored:
        return QStringLiteral("stored");
    case ValueSource::Twin:
        return QStringLiteral("twin");
    case ValueSource::Device:
        return QStringLiteral("device");
    case ValueSource::Rule:
        return QStringLiteral("rule");
    }
    return QStringLiteral("default");
}

} // namespace applet
