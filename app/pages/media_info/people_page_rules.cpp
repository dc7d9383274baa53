/*
 * Plain functions without state: each result depends only on the arguments, so the holder can call
 * them again at any time.
 */
#include "pages/media_info/people_page_rules.h"

#include "s.h"

#include <algorithm>

namespace PeoplePageRules {

bool isPortrait(std::optional<double> primaryImageAspectRatio)
{
    // A square picture, ratio 1.0, counts as wide.
    return !primaryImageAspectRatio || *primaryImageAspectRatio < 1.0;
}

double coverWidth(double windowWidth, double coverScale, std::optional<double> primaryImageAspectRatio)
{
    // At scale 1 an upright cover in a window 1000 wide gets min(350, 232) = 232; at 600 the
    // window decides, with 210. The outer max turns a negative width or scale into 0.
    const double base = isPortrait(primaryImageAspectRatio) ? 232.0 : 320.0;
    return std::max(0.0, std::min(windowWidth * 0.35, coverScale * base));
}

double coverAspectRatio(std::optional<double> primaryImageAspectRatio)
{
    if (primaryImageAspectRatio && *primaryImageAspectRatio > 0)
        return *primaryImageAspectRatio;
    return 2.0 / 3.0;
}

QString calendarDate(const DateTime &day)
{
    // The fields of the value as it was sent: UTC for a "Z" time, the written fields otherwise.
    const DateTime::Fields f = day.fields();
    return QStringLiteral("%1/%2/%3")
        .arg(f.year, 4, 10, QLatin1Char('0'))
        .arg(f.month, 2, 10, QLatin1Char('0'))
        .arg(f.day, 2, 10, QLatin1Char('0'));
}

QString bornLine(const Item &person, const S &texts)
{
    // The date decides alone: places without a date give no line.
    if (!person.premiereDate)
        return {};
    const QString places = person.productionLocations ? person.productionLocations->join(QStringLiteral(", ")) : QString();
    return texts.personBorn(calendarDate(*person.premiereDate), places);
}

}   // namespace PeoplePageRules
