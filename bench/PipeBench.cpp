// One block of the product's signal path, built by the same commands the application sends:
// input copied into a work buffer, high-passed there, and copied to the output.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchSupport.h"
#include "ZQ/Core/Interpreter.h"
#include "ZQ/Effect/Copy.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

constexpr int32_t kBlock = 512;

// The interpreter writes into command texts, and objects keep pointing at the text that made them,
// so each lives in writable storage for the whole run.
char makePipe[] = "ZQ_Soundpipe -bl %i -b";
char makeBuffer[] = "ZQ_Buffer -t %o";
char makeCopy[] = "ZQ_Effect_Copy -i %o -o %o";
char makeHipass[] = "ZQ_Effect_Hipass -i %o -o %o";
char setClock[] = "ZQ_Effect %o -clock %i";
char setFrequency[] = "%o -f %f";
char setOn[] = "ZQ_Effect %o -on %i";
char endPipe[] = "ZQ_Soundpipe %o -e";
char deleteObject[] = "%o -delete";
char inputName[] = "buf_i";
char middleName[] = "lpf_buffer";
char outputName[] = "buf_o";

bool ok(ZQ_result result) { return result == ZQ_OK; }

struct SignalPath {
    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer* input = nullptr;
    ZQ_Buffer* middle = nullptr;
    ZQ_Buffer* output = nullptr;
    ZQ_Effect_Copy* copyIn = nullptr;
    ZQ_Effect_Hipass* hipass = nullptr;
    ZQ_Effect_Copy* copyOut = nullptr;
    bool built = false;

    SignalPath() {
        int scratch = 0;
        built = ok(ZQ_command(makePipe, static_cast<void*>(&pipe), kBlock, &scratch)) &&
                ok(ZQ_command(makeBuffer, static_cast<void*>(&input), inputName)) &&
                ok(ZQ_command(makeBuffer, static_cast<void*>(&middle), middleName)) &&
                ok(ZQ_command(makeCopy, static_cast<void*>(&copyIn), input, middle)) &&
                ok(ZQ_command(makeHipass, static_cast<void*>(&hipass), input, middle)) &&
                ok(ZQ_command(makeBuffer, static_cast<void*>(&output), outputName)) &&
                ok(ZQ_command(makeCopy, static_cast<void*>(&copyOut), middle, output)) &&
                ok(ZQ_command(endPipe, pipe, &scratch)) && ok(ZQ_command(setClock, hipass, 44100)) &&
                ok(ZQ_command(setFrequency, hipass, 1000.0));
        if (built) built = input->currentLength() == kBlock && hipass->coefficient.load() == 535616699u;
        if (built) zq_bench::fillSignal(input->primary, kBlock);
    }

    ~SignalPath() {
        for (ZQ_Object* object : {static_cast<ZQ_Object*>(copyOut), static_cast<ZQ_Object*>(hipass),
                                  static_cast<ZQ_Object*>(copyIn), static_cast<ZQ_Object*>(output),
                                  static_cast<ZQ_Object*>(middle), static_cast<ZQ_Object*>(input),
                                  static_cast<ZQ_Object*>(pipe)}) {
            if (object) ZQ_command(deleteObject, object);
        }
    }

    void switchFilter(bool on) { ZQ_command(setOn, hipass, on ? 1 : 0); }
};

// The steady state: the filter on, no crossfade pending.
void BM_SignalPathBlock(benchmark::State& state) {
    SignalPath path;
    if (!path.built) {
        state.SkipWithError("the signal path could not be built");
        return;
    }
    path.pipe->process();
    for (auto _ : state) {
        path.pipe->process();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, kBlock);
}
BENCHMARK(BM_SignalPathBlock);

// The filter switched off and faded out: only the two copies run. The difference from the block
// above is what the filter costs inside the pipe.
void BM_SignalPathBlockFilterOff(benchmark::State& state) {
    SignalPath path;
    if (!path.built) {
        state.SkipWithError("the signal path could not be built");
        return;
    }
    path.switchFilter(false);
    path.pipe->process();  // the fade-out block
    path.pipe->process();
    for (auto _ : state) {
        path.pipe->process();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, kBlock);
}
BENCHMARK(BM_SignalPathBlockFilterOff);

// The worst block: the switch flips every block, so each one renders into the secondary plane and
// crossfades. A user only causes one such block per click.
void BM_SignalPathBlockSwitching(benchmark::State& state) {
    SignalPath path;
    if (!path.built) {
        state.SkipWithError("the signal path could not be built");
        return;
    }
    bool on = true;
    for (auto _ : state) {
        on = !on;
        path.hipass->on.store(on, std::memory_order_relaxed);
        path.pipe->process();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, kBlock);
}
BENCHMARK(BM_SignalPathBlockSwitching);

}  // namespace
