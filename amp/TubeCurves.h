// Transfer curves of the tube stages and the power amp. Each curve samples
// the input range -1..+1 at equally spaced points (step 2 / (length - 1))
// and is inverting: a positive input gives a negative output. The curves are
// constant program data shared by every shaper; nobody copies or frees them.
#pragma once

#include <cstdint>

constexpr int32_t kTubeCurveCount = 4;
constexpr int32_t kTubeCurveLength = 101;
constexpr int32_t kPowerAmpCurveLength = 51;

// Tube curve index + 1 (index 0..3, one per tube stage), kTubeCurveLength
// values; nullptr for any other index, so a caller must choose its own
// fallback.
const double* tubeCurve(int32_t index);

// The nearly symmetric power-amp curve, kPowerAmpCurveLength values.
const double* powerAmpCurve();
