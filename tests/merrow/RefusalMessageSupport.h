#pragma once
// What the page tests expect of a refusal's message.
#include "merrow/shell/global.h"
#include <QString>
#include <gtest/gtest.h>

namespace merrowtest {

// What was not done, then the device's reason and that the function was not carried out.
inline void ExpectNotDoneWithReason(const QString& told, int16_t notDone)
{
    EXPECT_TRUE(told.startsWith(global::LoadLocalizedText(notDone) + QLatin1Char('\n'))) << told.toStdString();
    EXPECT_TRUE(told.endsWith(global::LoadLocalizedText(3996))) << told.toStdString();
}

} // namespace merrowtest
