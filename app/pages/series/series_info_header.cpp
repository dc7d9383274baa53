/*
 * Fits the header block to a 16:9 picture within bounds: 1280 wide in a 1000-high window gives
 * 700, not 720.
 */
#include "pages/series/series_info_header.h"

#include <algorithm>

namespace SeriesInfoHeader {

double height(double availableWidth, double windowHeight)
{
    constexpr double minHeight = 400;
    // The ceiling is raised to 400 because std::clamp needs its low bound not above the high one;
    // a 500-high window would give 350.
    const double maxHeight = std::max(minHeight, windowHeight * 0.7);
    return std::clamp(availableWidth * 9 / 16, minHeight, maxHeight);
}

} // namespace SeriesInfoHeader
