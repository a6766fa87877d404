// The engine the spectral filters and the cabinet stream with. The product
// uses the zero-latency one. Two builds made only to measure and check it
// against what it replaced use another: the literal engine
// (ZELVAR_LITERAL_ENGINE, the ZelvarLiteral bundle, the reference every
// other engine is held to) and the block-delayed fast engine
// (ZELVAR_BLOCK_DELAYED_ENGINE, the ZelvarBlockDelayed bundle). The two
// delayed engines compute the same outputs; the zero-latency engine
// computes them 2B - 1 samples sooner.
#pragma once

#if defined(ZELVAR_LITERAL_ENGINE)
#include "spectral/StreamingConvolverReference.h"
using CStreamingEngine = CStreamingConvolverReference;
#define ZELVAR_ENGINE_DELAYS_BLOCKS 1
#elif defined(ZELVAR_BLOCK_DELAYED_ENGINE)
#include "spectral/StreamingConvolver.h"
using CStreamingEngine = CStreamingConvolver;
#define ZELVAR_ENGINE_DELAYS_BLOCKS 1
#else
#include "spectral/ZeroLatencyConvolver.h"
using CStreamingEngine = CZeroLatencyConvolver;
#define ZELVAR_ENGINE_DELAYS_BLOCKS 0
#endif
