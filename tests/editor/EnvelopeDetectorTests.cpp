/*
 * Unit tests for CEnvelopeDetector. Before init, the detector runs at 44100 and returns the
 * input's magnitude clamped to one. init turns times in ms into exponential coefficients, and RMS
 * with the decibel flag maps levels onto a 0..1 scale. Mean-square output decays by releaseCoeff
 * once per call. Non-finite inputs or settings keep the output within 0..1.
 */
#include "CEnvelopeDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (EnvelopeDetector, DefaultStateReturnsTheMagnitudeClampedToOne)
{
	CEnvelopeDetector d;
	EXPECT_EQ (d.updateRate, 44100.f);
	struct Case
	{
		float in, out;
	};
	// 1e-39f is a subnormal float and comes out as exactly zero, and magnitudes above one clamp to
	// one.
	for (const Case& c : {Case {0.3f, 0.3f}, Case {-0.7f, 0.7f}, Case {0.f, 0.f}, Case {2.5f, 1.f},
	                      Case {-3.f, 1.f}, Case {0.25f, 0.25f}, Case {1e-39f, 0.f}})
		EXPECT_EQ (d.process (c.in), c.out) << c.in;
}

TEST (EnvelopeDetector, CoefficientsFromTheTimes)
{
	CEnvelopeDetector d;
	d.init (20.f, 10.f, 200.f, false, CEnvelopeDetector::kRMS, true);
	// Each time in ms is scaled by 0.001 and by the first init argument, so a 10 ms attack gives
	// 20 * 10 * 0.001 = 0.2 in the exponent's divisor.
	EXPECT_NEAR (d.attackCoeff, std::exp (-4.605170249938965 / (20 * 10 * 0.001)), 1e-12);
	EXPECT_NEAR (d.releaseCoeff, std::exp (-4.605170249938965 / (20 * 200 * 0.001)), 1e-7);
	EXPECT_EQ (d.envelope, 0.f);
	EXPECT_EQ (d.detectMode, CEnvelopeDetector::kRMS);

	d.init (20.f, 10.f, 200.f, true, CEnvelopeDetector::kPeak, false);
	// With the fourth argument true, the release uses a different numerator over the same 20 * 200
	// * 0.001 = 4.
	EXPECT_NEAR (d.releaseCoeff, std::exp (-1.0023934841156006 / 4.), 1e-7);
}

TEST (EnvelopeDetector, RmsOnTheDecibelScale)
{
	CEnvelopeDetector d;
	d.init (20.f, 10.f, 200.f, false, CEnvelopeDetector::kRMS, true);
	// Full scale at once (the 10 ms attack is far below one 50 ms step).
	EXPECT_NEAR (d.process (1.f), 1.f, 1e-6);
	d.reset ();
	float level = 0.f;
	for (int i = 0; i < 100; ++i)
		level = d.process (0.1f);
	// 0.1 is -20 dB; on a scale whose bottom is -60 dB, that gives (60 - 20) / 60 = 2/3.
	EXPECT_NEAR (level, 40.f / 60.f, 1e-5); // -20 dB
	// Silence is the bottom of the scale; below -60 dB is clamped there.
	d.reset ();
	EXPECT_EQ (d.process (0.f), 0.f);
	for (int i = 0; i < 100; ++i)
		level = d.process (1e-4f); // -80 dB
	EXPECT_EQ (level, 0.f);
}

TEST (EnvelopeDetector, MeanSquareAndRelease)
{
	CEnvelopeDetector d;
	d.init (20.f, 0.f, 200.f, false, CEnvelopeDetector::kMeanSquare, false);
	EXPECT_NEAR (d.process (0.5f), 0.25f, 1e-7);
	float r = d.releaseCoeff;
	// A zero attack takes the first sample fully (0.5 squared is 0.25), and each silent call then
	// multiplies the envelope by releaseCoeff.
	EXPECT_NEAR (d.process (0.f), 0.25f * r, 1e-7);
	EXPECT_NEAR (d.process (0.f), 0.25f * r * r, 1e-7);
}

TEST (EnvelopeDetector, NonFiniteInputAndSettingsStaySafe)
{
	const float nan = std::numeric_limits<float>::quiet_NaN ();
	const float inf = std::numeric_limits<float>::infinity ();
	CEnvelopeDetector d;
	d.init (20.f, 10.f, 200.f, false, CEnvelopeDetector::kRMS, true);
	for (float x : {nan, inf, -inf, 1e30f})
	{
		float y = d.process (x);
		EXPECT_TRUE (y >= 0.f && y <= 1.f) << x;
	}
	// Times that would make the envelope grow without bound follow the
	// input instead.
	d.init (20.f, -5.f, nan, false, CEnvelopeDetector::kPeak, false);
	// A negative attack and a NaN release both give a zero coefficient, so the output is simply
	// the input.
	EXPECT_EQ (d.attackCoeff, 0.f);
	EXPECT_EQ (d.releaseCoeff, 0.f);
	EXPECT_EQ (d.process (0.5f), 0.5f);
	// A zero update rate falls back to following the input in the same way.
	d.init (0.f, 10.f, 10.f, false, CEnvelopeDetector::kPeak, false);
	EXPECT_EQ (d.process (0.5f), 0.5f);
}
