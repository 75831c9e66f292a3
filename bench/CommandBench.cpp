// The interpreter on the command the application sends most: a new cutoff from the knob.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchSupport.h"
#include "ZQ/Core/Interpreter.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

char makeHipass[] = "ZQ_Effect_Hipass";
char setClock[] = "ZQ_Effect %o -clock %i";
char setFrequency[] = "%o -f %f";
char deleteObject[] = "%o -delete";

void BM_SetFrequencyCommand(benchmark::State& state) {
    if (!zq_bench::outsideAnyPipe(state)) return;
    ZQ_Effect_Hipass* filter = nullptr;
    if (ZQ_command(makeHipass, static_cast<void*>(&filter)) != ZQ_OK || !filter ||
        ZQ_command(setClock, filter, 44100) != ZQ_OK) {
        state.SkipWithError("the filter could not be made");
        return;
    }
    // Two cutoffs in turn, so each command really changes the coefficient.
    const double cutoffs[2] = {1000.0, 1500.0};
    unsigned turn = 0;
    for (auto _ : state) {
        const ZQ_result result = ZQ_command(setFrequency, filter, cutoffs[turn]);
        benchmark::DoNotOptimize(result);
        turn ^= 1u;
    }
    const bool applied = filter->frequency.load() == (turn ? 1000 : 1500);
    ZQ_command(deleteObject, filter);
    if (!applied) state.SkipWithError("the cutoff was not applied");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetFrequencyCommand);

}  // namespace
