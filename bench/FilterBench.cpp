// The high-pass loop on its own, outside any pipe, at three block lengths.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchSupport.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

constexpr int32_t kClock = 44100;
constexpr int32_t kCutoff = 1000;
constexpr uint32_t kCoefficient = 535616699u;  // what 1000 Hz at 44100 Hz must give

// A filter made in code, outside any pipe, between two buffers of one block.
struct FilterRig {
    ZQ_Buffer input;
    ZQ_Buffer output;
    ZQ_Effect_Hipass filter;

    explicit FilterRig(int32_t n) : input(n), output(n) {
        zq_bench::fillSignal(input.primary, n);
        filter.input = &input;
        filter.output = &output;
        filter.clock = kClock;
        filter.clockChanged();
        ZQ_FirstOrderFilter::m_f(&filter, ZQ_value::ofInt(kCutoff));
    }
};

void BM_HipassProcess(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    if (!zq_bench::outsideAnyPipe(state)) return;
    FilterRig rig(n);
    if (rig.filter.coefficient.load() != kCoefficient) {
        state.SkipWithError("unexpected coefficient");
        return;
    }
    zq_bench::timeBlocks(state, rig.filter, n);
}
BENCHMARK(BM_HipassProcess)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
