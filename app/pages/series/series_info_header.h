#pragma once
// Layout of the series page's header block (backdrop, logo, play row, title, facts, overview).

namespace SeriesInfoHeader {

// Height of the block in logical pixels for the available width: a 16:9 picture, at least 400
// high and at most 70 % of the window's height (never less than 400 either).
double height(double availableWidth, double windowHeight);

} // namespace SeriesInfoHeader
