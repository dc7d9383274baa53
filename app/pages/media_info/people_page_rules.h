#pragma once
// What the person and collection pages compute from their items, kept apart from the views so it
// can be checked on its own: the cover's size, the born line and the calendar date it shows.

#include "models/remote/item_list.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

class S;

namespace PeoplePageRules {

// Whether the item's primary picture is upright: no ratio, or a ratio (width / height) below 1.
bool isPortrait(std::optional<double> primaryImageAspectRatio);

// The cover's width in a window `windowWidth` wide: 35 % of the window, at most `coverScale` ×
// 232 for an upright picture or × 320 for a wide one.
double coverWidth(double windowWidth, double coverScale, std::optional<double> primaryImageAspectRatio);

// The cover's shape (width / height): the item's own ratio, 2:3 when it has none.
double coverAspectRatio(std::optional<double> primaryImageAspectRatio);

// A server day ("PremiereDate", "EndDate": a birth or release day, sent as midnight UTC) as
// "yyyy/MM/dd". The day is the one the server wrote: converting to local time would show the day
// before west of UTC.
QString calendarDate(const DateTime &day);

// "Born: 1970/05/03 in Leeds, England" for a person with a birth date (the places joined by ", ",
// empty when there are none); empty without a birth date.
QString bornLine(const Item &person, const S &texts);

}   // namespace PeoplePageRules
