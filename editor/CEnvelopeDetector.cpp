#include "CEnvelopeDetector.h"

#include <algorithm>
#include <cmath>

namespace {

// ln 0.367 (one analog time constant) and ln 0.01 (a digital time constant
// that reaches 99 %), as the single-precision values the meters were tuned
// with.
constexpr double kAnalogTC = -1.0023934841156006;
constexpr double kDigitalTC = -4.605170249938965;

// A smoothing coefficient for a time in milliseconds. Times of zero (or
// rates of zero) give 0, which follows the input at once; a coefficient
// that would not decay (negative or non-finite times) does the same rather
// than letting the envelope run away.
float coefficient (double k, double rate, double ms)
{
	double c = std::exp (k / (rate * ms * 0.001));
	return (c >= 0. && c < 1.) ? static_cast<float> (c) : 0.f;
}

} // namespace

void CEnvelopeDetector::init (float rate, float attack, float release, bool analog, int32_t mode, bool log)
{
	updateRate = rate;
	attackMs = attack;
	releaseMs = release;
	analogTimeConstant = analog;
	detectMode = mode;
	logScale = log;
	double k = analog ? kAnalogTC : kDigitalTC;
	attackCoeff = coefficient (k, static_cast<double> (rate), static_cast<double> (attack));
	releaseCoeff = coefficient (k, static_cast<double> (rate), static_cast<double> (release));
	reset ();
}

float CEnvelopeDetector::process (float input)
{
	float x = std::isnan (input) ? 0.f : std::fabs (input);
	// Keep the square finite.
	x = std::min (x, 1e18f);
	if (detectMode == kMeanSquare || detectMode == kRMS)
		x = x * x;
	float e = x > envelope ? attackCoeff * (envelope - x) + x : releaseCoeff * (envelope - x) + x;
	if (std::fabs (e) < 1.175494351e-38f || std::isnan (e))
		e = 0.f;
	envelope = std::clamp (e, 0.f, 1.f);

	float level = detectMode == kRMS ? std::sqrt (envelope) : envelope;
	if (!logScale)
		return level;
	if (level <= 0.f)
		return 0.f;
	double db = std::max (-60., 20. * std::log10 (static_cast<double> (level)));
	return static_cast<float> ((db + 60.) / 60.);
}
