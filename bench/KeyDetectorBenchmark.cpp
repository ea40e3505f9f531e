/*
 * Times the per-block key-follow chain over the shared noise. Samples go into KeyDetector, and its
 * estimate then passes to KeyLock, with the estimate's confidence replaced by TonalConfidence's
 * figure.
 */
#include "BenchSignal.h"

#include "engine/keys/KeyDetector.h"
#include "engine/keys/KeyLock.h"
#include "engine/keys/TonalConfidence.h"

#include <benchmark/benchmark.h>

// The automatic-follow work of one block: the mono mix into the detector, then estimate, confidence
// and lock, as the processor runs them per block.
static void BM_KeyDetector (benchmark::State& state)
{
    using namespace tarvel;
    const auto input = bench::makeNoise();
    KeyDetector detector;
    TonalConfidence tonal;
    KeyLock lock;
    detector.prepare (bench::sampleRate);
    tonal.prepare (bench::sampleRate);
    lock.prepare (bench::sampleRate);

    const float* left = input.getReadPointer (0);
    const float* right = input.getReadPointer (1);
    for (auto _ : state)
    {
        for (int start = 0; start + bench::blockSize <= input.getNumSamples(); start += bench::blockSize)
        {
            // The two channels are averaged into one sample: left 0.5 and right 0.3 give 0.4.
            for (int i = start; i < start + bench::blockSize; ++i)
                detector.pushSample ((left[i] + right[i]) * 0.5f);
            auto e = detector.estimateKey();
            e.confidence = tonal.update (detector, e.confidence, bench::blockSize);
            lock.update (e, bench::blockSize);
        }
        // The detector, confidence and lock are never reset, so each later iteration starts from
        // the state the earlier ones left.
        benchmark::DoNotOptimize (lock.getSmoothedConfidence());
    }
    bench::reportRealTime (state);
}
BENCHMARK (BM_KeyDetector)->Unit (benchmark::kMillisecond);
