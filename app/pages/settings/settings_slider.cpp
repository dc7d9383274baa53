/*
 * Pure arithmetic for one slider range: a drag is clamped, turned into a step index and back into
 * a value, and a release is rounded through decimal text.
 */
#include "settings_slider.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace SettingsSlider {

double shown(double value, double minimum, double maximum)
{
    if (std::isnan(value))
        return minimum;
    // std::clamp is undefined when its upper bound lies below the lower, so an inverted range
    // collapses to minimum.
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

double stepValue(double minimum, double maximum, int divisions, int step)
{
    if (divisions <= 0)
        return minimum;
    return minimum + step * ((maximum - minimum) / divisions);
}

double snapped(double value, double minimum, double maximum, int divisions)
{
    const double clamped = shown(value, minimum, maximum);
    if (divisions <= 0 || maximum <= minimum)
        return clamped;
    const double step = (maximum - minimum) / divisions;
    // For 0 to 10 in 4 divisions the step is 2.5: 6.0 gives 2.4, index 2, value 5.
    const int index = int(std::lround((clamped - minimum) / step));
    return shown(stepValue(minimum, maximum, divisions, std::clamp(index, 0, divisions)), minimum, maximum);
}

double released(double value, int fractionDigits)
{
    return QString::number(value, 'f', std::max(0, fractionDigits)).toDouble();
}

qint64 whole(double reported)
{
    return qint64(std::trunc(reported));
}

}   // namespace SettingsSlider
