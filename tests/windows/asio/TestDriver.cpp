// A COM in-process ASIO driver for the tests: no device, buffers of its own, and buffer switches
// only when the test asks for them, so every block is known.
#include "tests/windows/asio/TestDriver.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ZQ/Rts/AsioInterface.h"

namespace {

std::string setting(const char* name, const char* fallback) {
    char text[512];
    const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
    if (length == 0 || length >= sizeof text) return fallback;
    return text;
}

std::vector<long> numbers(const std::string& list) {
    std::vector<long> values;
    const char* at = list.c_str();
    while (*at != '\0') {
        char* end = nullptr;
        values.push_back(std::strtol(at, &end, 10));
        if (end == at) break;
        at = *end == ',' ? end + 1 : end;
    }
    return values;
}

long typeOf(const std::vector<long>& types, long channel) {
    if (types.empty()) return 18;
    return types[static_cast<size_t>(channel) < types.size() ? channel : types.size() - 1];
}

CLSID classId() {
    CLSID id{};
    CLSIDFromString(L"" ZQ_TEST_ASIO_CLSID, &id);
    return id;
}

class TestDriver;
TestDriver* lastDriver = nullptr;
LONG objects = 0;

class TestDriver : public asio::Driver {
public:
    TestDriver()
        : inputs(std::strtol(setting("ZQ_TEST_ASIO_INPUTS", "2").c_str(), nullptr, 10)),
          outputs(std::strtol(setting("ZQ_TEST_ASIO_OUTPUTS", "2").c_str(), nullptr, 10)),
          block(std::strtol(setting("ZQ_TEST_ASIO_BLOCK", "64").c_str(), nullptr, 10)),
          inputTypes(numbers(setting("ZQ_TEST_ASIO_INPUT_TYPES", "18"))),
          outputTypes(numbers(setting("ZQ_TEST_ASIO_OUTPUT_TYPES", "18"))),
          rates(numbers(setting("ZQ_TEST_ASIO_RATES", "44100,48000"))),
          failing(setting("ZQ_TEST_ASIO_FAIL", "")),
          clocked(setting("ZQ_TEST_ASIO_CLOCK", "") == "1") {
        InterlockedIncrement(&objects);
        lastDriver = this;
    }
    virtual ~TestDriver() {
        stopClock();
        if (lastDriver == this) lastDriver = nullptr;
        InterlockedDecrement(&objects);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, classId())) {
            AddRef();
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = InterlockedDecrement(&references);
        if (left == 0) delete this;
        return left;
    }

    asio::Bool STDMETHODCALLTYPE init(void*) override { return fails("init") ? 0 : 1; }
    void STDMETHODCALLTYPE getDriverName(char* name) override { std::snprintf(name, 32, "ZQ Test ASIO"); }
    long STDMETHODCALLTYPE getDriverVersion() override { return 1; }
    void STDMETHODCALLTYPE getErrorMessage(char* text) override { std::snprintf(text, 124, "test failure"); }
    asio::Error STDMETHODCALLTYPE start() override {
        if (fails("start")) return asio::kHardwareMalfunction;
        started = true;
        if (clocked) startClock();
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE stop() override {
        stopClock();
        started = false;
        return fails("stop") ? asio::kHardwareMalfunction : asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE getChannels(long* in, long* out) override {
        if (fails("getChannels")) return asio::kNotPresent;
        *in = inputs;
        *out = outputs;
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE getLatencies(long* in, long* out) override {
        *in = *out = block;
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE getBufferSize(long* minimum, long* maximum, long* preferred,
                                                long* granularity) override {
        if (fails("getBufferSize")) return asio::kNotPresent;
        *minimum = *maximum = *preferred = block;
        *granularity = 0;
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE canSampleRate(double rate) override {
        for (long accepted : rates)
            if (static_cast<double>(accepted) == rate) return asio::kOk;
        return asio::kNoClock;
    }
    asio::Error STDMETHODCALLTYPE getSampleRate(double* rate) override {
        *rate = sampleRate;
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE setSampleRate(double rate) override {
        if (fails("setSampleRate") || canSampleRate(rate) != asio::kOk) return asio::kNoClock;
        sampleRate = rate;
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE getClockSources(asio::ClockSource* clocks, long* count) override {
        std::memset(clocks, 0, sizeof *clocks);
        std::snprintf(clocks->name, sizeof clocks->name, "Internal");
        clocks->isCurrentSource = 1;
        *count = 1;
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE setClockSource(long) override { return asio::kOk; }
    asio::Error STDMETHODCALLTYPE getSamplePosition(asio::Samples* position, asio::TimeStamp* time) override {
        *position = {};
        *time = {};
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE getChannelInfo(asio::ChannelInfo* info) override {
        const long count = info->isInput ? inputs : outputs;
        if (info->channel < 0 || info->channel >= count) return asio::kInvalidParameter;
        const long type = typeOf(info->isInput ? inputTypes : outputTypes, info->channel);
        if (type < 0) return asio::kInvalidParameter;
        info->type = type;
        info->isActive = 0;
        info->channelGroup = 0;
        std::snprintf(info->name, sizeof info->name, "%s %ld", info->isInput ? "In" : "Out",
                      info->channel + 1);
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE createBuffers(asio::BufferInfo* infos, long count, long size,
                                                asio::Callbacks* host) override {
        // One set of buffers at a time, as strict drivers keep it: the host disposes before it makes more.
        if (fails("createBuffers") || created || count < 0 || size != block) return asio::kInvalidMode;
        slots.assign(infos, infos + count);
        memory.assign(static_cast<size_t>(count) * 2, std::vector<double>(static_cast<size_t>(size)));
        for (long i = 0; i < count; ++i) {
            infos[i].buffers[0] = memory[2 * i].data();
            infos[i].buffers[1] = memory[2 * i + 1].data();
            slots[i] = infos[i];
        }
        callbacks = *host;
        created = true;
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE disposeBuffers() override {
        if (started) return asio::kInvalidMode;
        slots.clear();
        memory.clear();
        created = false;
        return asio::kOk;
    }
    asio::Error STDMETHODCALLTYPE controlPanel() override { return asio::kNotPresent; }
    asio::Error STDMETHODCALLTYPE future(long, void*) override { return asio::kInvalidParameter; }
    asio::Error STDMETHODCALLTYPE outputReady() override { return asio::kNotPresent; }

    long bufferCount() const { return created ? static_cast<long>(slots.size()) : -1; }
    void* buffer(long slot, long half, long* isInput, long* channel) {
        if (slot < 0 || static_cast<size_t>(slot) >= slots.size() || (half != 0 && half != 1)) return nullptr;
        *isInput = slots[slot].isInput;
        *channel = slots[slot].channelNum;
        return slots[slot].buffers[half];
    }
    int pulse(long half, int timeInfo) {
        if (!started) return 0;
        if (timeInfo != 0) {
            alignas(8) unsigned char record[256] = {};
            callbacks.bufferSwitchTimeInfo(reinterpret_cast<asio::Time*>(record), half, 0);
        } else {
            callbacks.bufferSwitch(half, 0);
        }
        return 1;
    }
    long message(long selector, long value) {
        return callbacks.asioMessage != nullptr ? callbacks.asioMessage(selector, value, nullptr, nullptr)
                                                : -1;
    }

    long clockedSwitches() const { return ticks.load(); }

private:
    bool fails(const char* call) const { return failing == call; }

    // A device's own thread: alternating halves, one block a millisecond, until stop.
    void startClock() {
        if (clock.joinable()) return;
        ticking.store(true);
        clock = std::thread([this] {
            for (long half = 0; ticking.load(); half ^= 1) {
                if (half == 0)
                    callbacks.bufferSwitch(half, 0);
                else {
                    alignas(8) unsigned char record[256] = {};
                    callbacks.bufferSwitchTimeInfo(reinterpret_cast<asio::Time*>(record), half, 0);
                }
                ticks.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stopClock() {
        ticking.store(false);
        if (clock.joinable()) clock.join();
    }

    LONG references = 1;
    long inputs, outputs, block;
    std::vector<long> inputTypes, outputTypes, rates;
    std::string failing;
    double sampleRate = 48000.0;
    bool started = false;
    bool created = false;
    std::vector<asio::BufferInfo> slots;
    std::vector<std::vector<double>> memory;  // doubles keep every sample type's alignment
    asio::Callbacks callbacks{};
    bool clocked;
    std::atomic<bool> ticking{false};
    std::atomic<long> ticks{0};
    std::thread clock;
};

class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        auto* driver = new TestDriver;
        const HRESULT result = driver->QueryInterface(iid, object);
        driver->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory factory;

}  // namespace

extern "C" HRESULT STDAPICALLTYPE zqTestAsioGetClassObject(REFCLSID id, REFIID iid, void** object) {
    if (!IsEqualCLSID(id, classId())) {
        *object = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return factory.QueryInterface(iid, object);
}

extern "C" HRESULT STDAPICALLTYPE zqTestAsioCanUnloadNow() { return objects == 0 ? S_OK : S_FALSE; }

extern "C" long zqTestAsioBufferCount() { return lastDriver != nullptr ? lastDriver->bufferCount() : -1; }
extern "C" void* zqTestAsioBuffer(long slot, long half, long* isInput, long* channel) {
    return lastDriver != nullptr ? lastDriver->buffer(slot, half, isInput, channel) : nullptr;
}
extern "C" int zqTestAsioPulse(long half, int timeInfo) {
    return lastDriver != nullptr ? lastDriver->pulse(half, timeInfo) : 0;
}
extern "C" long zqTestAsioClockedSwitches() {
    return lastDriver != nullptr ? lastDriver->clockedSwitches() : -1;
}
extern "C" long zqTestAsioMessage(long selector, long value) {
    return lastDriver != nullptr ? lastDriver->message(selector, value) : -1;
}
