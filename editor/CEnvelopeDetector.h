#pragma once
// The envelope follower behind the level meters: a one-pole smoother with
// separate attack and release, on the rectified, squared (mean square) or
// root-mean-square input, optionally mapped from -60..0 dB onto 0..1.
// process() is called once per meter draw, so the coefficients are made
// for the rate at which the meter is drawn.

#include <cstdint>

class CEnvelopeDetector
{
public:
	enum DetectMode : int32_t
	{
		kPeak = 0,
		kMeanSquare = 1,
		kRMS = 2
	};

	CEnvelopeDetector () = default;

	void init (float updateRate, float attackMs, float releaseMs, bool analogTimeConstant, int32_t detectMode,
	           bool logScale);
	void reset () { envelope = 0.f; }
	float process (float input);

	float getEnvelope () const { return envelope; }
	float getAttackCoeff () const { return attackCoeff; }
	float getReleaseCoeff () const { return releaseCoeff; }

	// The fields in their stored order.
	int32_t detectMode {kPeak};
	float attackCoeff {0.f};
	float releaseCoeff {0.f};
	float attackMs {0.f};
	float releaseMs {0.f};
	float updateRate {44100.f};
	float envelope {0.f};
	bool analogTimeConstant {false};
	bool logScale {false};
};
