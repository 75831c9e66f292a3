// One block of the product's signal path, the application itself built headless at 44100 Hz with its
// knob where it starts: input copied into a work buffer, high-passed there, and copied to the output.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "BenchSupport.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"
#include "qorv/app/HeadlessProduct.h"

namespace {

constexpr int32_t kRate = 44100;

// Puts a full block of the benchmarks' signal into the product's input; false, with the error set, when
// the pipe is missing.
bool prepare(qorv::HeadlessProduct& product, benchmark::State& state) {
    if (!product.ready() || !product.filter() ||
        product.input()->currentLength() != product.application.maxBlock) {
        state.SkipWithError("the product's pipe could not be built");
        return false;
    }
    zq_bench::fillSignal(product.input()->primary, product.application.maxBlock);
    return true;
}

// The steady state: the filter on, no crossfade pending.
void BM_SignalPathBlock(benchmark::State& state) {
    qorv::HeadlessProduct product(kRate);
    if (!prepare(product, state)) return;
    product.pipe()->process();
    for (auto _ : state) {
        product.pipe()->process();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, product.application.maxBlock);
}
BENCHMARK(BM_SignalPathBlock);

// The filter switched off and faded out: only the two copies run. The difference from the block
// above is what the filter costs inside the pipe.
void BM_SignalPathBlockFilterOff(benchmark::State& state) {
    qorv::HeadlessProduct product(kRate);
    if (!prepare(product, state)) return;
    product.setState(false);
    product.pipe()->process();  // the fade-out block
    product.pipe()->process();
    for (auto _ : state) {
        product.pipe()->process();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, product.application.maxBlock);
}
BENCHMARK(BM_SignalPathBlockFilterOff);

// The worst block: the switch flips every block, so each one renders into the secondary plane and
// crossfades. A user only causes one such block per click. The flag is flipped directly so that the
// parameter's widget updates stay out of the figure.
void BM_SignalPathBlockSwitching(benchmark::State& state) {
    qorv::HeadlessProduct product(kRate);
    if (!prepare(product, state)) return;
    bool on = true;
    for (auto _ : state) {
        on = !on;
        product.filter()->on.store(on, std::memory_order_relaxed);
        product.pipe()->process();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, product.application.maxBlock);
}
BENCHMARK(BM_SignalPathBlockSwitching);

}  // namespace
