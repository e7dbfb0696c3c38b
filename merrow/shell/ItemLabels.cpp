#include "merrow/shell/ItemLabels.h"

namespace {

// Item name, caption text id on the page that sets it.
struct ItemLabel {
    const char* item;
    int16_t textId;
};
constexpr ItemLabel kItemLabels[] = {
    {"ptrbScaleIn0", 2042},        {"ptrbScaleIn100", 2043},  {"ptrbDamping", 2112},
    {"aiDPPvFtime", 2112},         {"aiDPLoLim", 2113},       {"aiDPHiLim", 2114},
    {"aiDPLoLoLim", 2115},         {"aiDPHiHiLim", 2116},     {"aiDPAlarmHys", 2117},
    {"pbDeviceInstalDate", 2023},  {"pbDate", 2023},          {"ptrbTemperatureValueUnit", 2021},
    {"pbLocalOpEna", 2022},        {"pbMeterOption", 2024},   {"pbWriteLock", 2063},
    {"alarmSelectCodeCurr", 2025}, {"lowAlarmCurr", 2026},    {"highAlarmCurr", 2027},
    {"minOutputCurr", 2253},       {"maxOutputCurr", 2254},   {"_tagHart", 2079},
    {"pbDescriptor", 2085},        {"mvInTDefault", 2570},    {"mvInPDefault", 2589},
    {"mvBlendeDuese", 2239},       {"mvDPr", 2189},           {"mvKQCL", 2196},
    {"mvReDr", 2195},              {"mvKapa", 2194},          {"mvInTLoLim", 2229},
    {"mvInTHiLim", 2229},          {"mvInPLoLim", 2231},      {"mvInPHiLim", 2231},
    {"mvInDpLoLim", 2230},         {"mvInDpHiLim", 2230},     {"pbMessage", 2086},
    {"pbDeviceMessage", 2086},     {"ptrbCalPointLo", 2134},  {"ptrbCalPointHi", 2135},
    {"ptrbRatedPressure", 2575},   {"ptrbLowFlowCutOff", 2020}, {"ptrbFlowLinSqrtPoint", 2147},
    {"ptrbLowerSensorLimit", 2235}, {"ptrbUpperSensorLimit", 2236},
};

} // namespace

namespace itemlabels {

int16_t TextId(const QString& item)
{
    for (const ItemLabel& row : kItemLabels)
        if (item.compare(QLatin1String(row.item), Qt::CaseInsensitive) == 0)
            return row.textId;
    return 0;
}

} // namespace itemlabels
