#pragma once

class Quorvale;
struct EngineSettings;

/** One instance of the engine's per-sample loop: processes nFrames samples of the block with the settings. */
using SampleLoop = void (*)(Quorvale& plug, const EngineSettings& settings, int nFrames);

/** The loop for the band count and limiter mode, with the C library's math functions. */
SampleLoop LibrarySampleLoop(int numBands, bool advanced, bool extSC);

/** The same loop compiled for AVX2 and FMA with the vector math functions: use only where
 * vector_math::Available() is true. */
SampleLoop VectorSampleLoop(int numBands, bool advanced, bool extSC);
