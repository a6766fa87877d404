// The engine the spectral filters and the cabinet stream with: the fast
// one, or, in builds made to measure what the literal engine costs in the
// whole amplifier (the benchmarks' reference bundle, compiled with
// ZELVAR_LITERAL_ENGINE), the literal one. Both compute the same outputs.
#pragma once

#ifdef ZELVAR_LITERAL_ENGINE
#include "spectral/StreamingConvolverReference.h"
using CStreamingEngine = CStreamingConvolverReference;
#else
#include "spectral/StreamingConvolver.h"
using CStreamingEngine = CStreamingConvolver;
#endif
