// The JACK driver's buffer switch without the callback's work: pointing every channel at the cycle's
// port buffers and calling an empty block callback, for a cycle of the mode's block and for one four
// times as long (handed over in four pieces). A real jackd with the dummy back end supplies the
// ports; its cycle is held (SIGSTOP) while the switch is timed, so that only this thread runs it.
// Needs root, as the tests do, for the server's private /dev/shm.
// Beside it, what finding the default server by a client costs: opening a client with JackNoStartServer
// and closing it, on the benchmark's own jackd, on a name no server has, and on "default", which under
// pw-jack is PipeWire's server (skipped when nothing answers there).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "ZQ/Rts/Jack.h"
#include "ZQ/Rts/JackLibrary.h"
#include "ZQ/Rts/JackServers.h"
#include "tests/rts/JackServer.h"

namespace {

std::atomic<long> blocks{0};
void countBlock() { blocks.fetch_add(1, std::memory_order_relaxed); }

void BM_JackBufferSwitch(benchmark::State& state) {
    zq_test::JackServer server{zq_test::JackServer::uniqueName("bench"), {48000, 256, 2, 4}};
    if (!server.ready()) {
        state.SkipWithError(server.problem().c_str());
        return;
    }
    setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
    ZQ_Rts_Jack::classInit(countBlock);
    ZQ_Rts_Jack* driver = nullptr;
    ZQ_Rts_instances.forEach<ZQ_Rts_Jack>([&](ZQ_Rts_Jack* found) {
        if (server.name() == found->serverName()) driver = found;
    });
    if (driver == nullptr || driver->init() != ZQ_OK ||
        driver->mode(static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner)) != ZQ_OK) {
        state.SkipWithError("the driver does not stream");
        ZQ_Rts_Jack::classExit();
        return;
    }
    zq_test::waitFor([] { return blocks.load() > 16; });
    server.suspend(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the cycle in progress ends

    const auto frames = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        driver->switchBuffers(frames);
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    server.suspend(false);
    driver->free();
    driver->exit();
    ZQ_Rts_Jack::classExit();
}
BENCHMARK(BM_JackBufferSwitch)->Arg(256)->Arg(1024);

enum ProbedServer { kOwnJackd, kAbsent, kDefault };

void BM_JackServerProbe(benchmark::State& state) {
    const zq_jack::Library* jack = zq_jack::library();
    if (jack == nullptr) {
        state.SkipWithError("no libjack");
        return;
    }
    const auto probed = static_cast<ProbedServer>(state.range(0));
    std::unique_ptr<zq_test::JackServer> server;
    std::string name = probed == kDefault ? "default" : zq_test::JackServer::uniqueName("probe");
    if (probed == kOwnJackd) {
        server = std::make_unique<zq_test::JackServer>(name, zq_test::JackServer::Settings{});
        if (!server->ready()) {
            state.SkipWithError(server->problem().c_str());
            return;
        }
    }
    const bool expected = probed != kAbsent;
    if (zq_jack::serverAnswers(*jack, name) != expected) {
        state.SkipWithError(expected ? "nothing answers there" : "a server answers");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(zq_jack::serverAnswers(*jack, name));
}
BENCHMARK(BM_JackServerProbe)
    ->ArgName("server")
    ->Arg(kOwnJackd)
    ->Arg(kAbsent)
    ->Arg(kDefault)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
