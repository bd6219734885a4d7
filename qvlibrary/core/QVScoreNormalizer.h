#pragma once
// QVScoreNormalizer: turns a score into one of 44 bands and a play count into a short label, so
// that analytics event names stay few. The bands are 1 to 20 by 1, 25 to 50 by 5, 60 to 100 by
// 10, 120 to 200 by 20 and 300 to 1000 by 100, times the scale `configQVScore.scale` (1 when the
// configuration or its scale is absent, or the scale is not a positive number).

#include <cstdint>
#include <vector>

#include "engine/core/Value.h"

namespace qv::QVScoreNormalizer {

// The 44 band values, ascending, before scaling.
const std::vector<double>& bands();
double scale();

// b * scale for the first band b above score / scale; 1000 * scale from 1000 on.
double normalize(double score);
// Below 20 the count itself (a number); then "20+", "25+", ... "45+", "50+" (50 to 99) and "100+".
engine::Value normalizePlayCount(int64_t count);

}  // namespace qv::QVScoreNormalizer
