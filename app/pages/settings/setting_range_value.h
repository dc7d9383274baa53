#pragma once
// A setting's range as the settings screen reads it (`values.coverScaleRange.minimum`): the range
// the settings record lists for the field (models/local/setting_range.h), which the stored
// settings are read into and the screen's writers accept.

#include "models/local/setting_range.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

struct SettingRangeValue
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double minimum MEMBER minimum CONSTANT)
    Q_PROPERTY(double maximum MEMBER maximum CONSTANT)

public:
    SettingRangeValue() = default;
    explicit SettingRangeValue(const SettingRange &range)
        : minimum(range.minimum), maximum(range.maximum)
    {
    }

    double minimum = 0;
    double maximum = 0;

    bool operator==(const SettingRangeValue &) const = default;
};
