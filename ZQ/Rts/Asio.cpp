#include "ZQ/Rts/Asio.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "ZQ/Rts/AsioInterface.h"

static_assert(sizeof(asio::BufferInfo) == 24);

namespace {

constexpr const char* kReportSource = "ZQ/Rts/Asio";
constexpr const char* kDriverListKey = "SOFTWARE\\ASIO";
constexpr double kRates[] = {48000.0, 96000.0, 192000.0, 44100.0};

void (*blockCallback)() = nullptr;
ZQ_Chain classDrivers;
// The driver whose buffers the device switches; set by init and kept, as only one streams at a time.
std::atomic<ZQ_Rts_Asio*> activeDriver{nullptr};
bool comStarted = false;

ZQ_result reportFailure(int line, const char* procedure, const char* call) {
    ZQ_error_func(kReportSource, line, procedure, __DATE__, __TIME__, call);
    return ZQ_ERROR_AUDIO;
}

void onBufferSwitch(long index, asio::Bool) {
    ZQ_Rts_Asio* driver = activeDriver.load(std::memory_order_acquire);
    if (driver != nullptr) driver->switchBuffers(index);
}

void onSampleRateChange(double) {}

long onMessage(long selector, long value, void*, double*) {
    return ZQ_Rts_Asio::messageAnswer(selector, value);
}

asio::Time* onBufferSwitchTimeInfo(asio::Time*, long index, asio::Bool directProcess) {
    onBufferSwitch(index, directProcess);
    return nullptr;
}

asio::Callbacks callbacks = {onBufferSwitch, onSampleRateChange, onMessage, onBufferSwitchTimeInfo};

// A string value of an open key, or false when it is missing or no text.
bool readString(HKEY key, const char* value, char* text, DWORD size) {
    DWORD type = 0;
    DWORD bytes = size - 1;
    if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ) return false;
    text[bytes < size ? bytes : size - 1] = '\0';
    return true;
}

ZQ_Rts_Asio::Chan* newChannel(const asio::ChannelInfo& info, uint32_t format, int32_t count, int32_t index) {
    auto* chan = new ZQ_Rts_Asio::Chan;
    char name[sizeof info.name + 1] = {};
    std::memcpy(name, info.name, sizeof info.name);  // a driver may fill all 32 bytes
    std::snprintf(chan->name, sizeof chan->name, "%s", name);
    chan->format = format;
    chan->count = count;
    chan->index = index;
    return chan;
}

}  // namespace

ZQ_result ZQ_Rts_Asio::classInit(void (*block)()) {
    blockCallback = block;
    HKEY list = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDriverListKey, 0, KEY_READ, &list) != ERROR_SUCCESS) return ZQ_OK;
    for (DWORD i = 0;; ++i) {
        char subkey[256];
        DWORD length = sizeof subkey;
        const LONG found = RegEnumKeyExA(list, i, subkey, &length, nullptr, nullptr, nullptr, nullptr);
        if (found == ERROR_NO_MORE_ITEMS) break;
        if (found != ERROR_SUCCESS) continue;
        HKEY entry = nullptr;
        if (RegOpenKeyExA(list, subkey, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
        char clsid[kClassIdSize] = {};
        char description[kNameSize] = {};
        const bool hasClassId = readString(entry, "CLSID", clsid, sizeof clsid);
        const bool hasDescription = readString(entry, "Description", description, sizeof description);
        RegCloseKey(entry);
        if (!hasClassId) continue;
        auto* driver =
            new ZQ_Rts_Asio(hasDescription && description[0] != '\0' ? description : subkey, clsid);
        driver->enlist(classDrivers);
    }
    RegCloseKey(list);
    return ZQ_OK;
}

void ZQ_Rts_Asio::classExit() {
    activeDriver.store(nullptr, std::memory_order_release);
    deleteAll(classDrivers);
}

uint32_t ZQ_Rts_Asio::formatOf(long sampleType) {
    switch (sampleType) {
        case 16: return 0x1002;
        case 17: return 0x1803;
        case 18: return 0x2004;
        case 19: return 0x1002004;
        case 20: return 0x1004008;
        case 24: return 0x101004;
        case 25: return 0xE1204;
        case 26: return 0xC1404;
        case 27: return 0x81804;
        default: return 0;
    }
}

long ZQ_Rts_Asio::messageAnswer(long selector, long value) {
    switch (selector) {
        case asio::kSelectorSupported:
            switch (value) {
                case asio::kEngineVersion:
                case asio::kResetRequest:
                case asio::kResyncRequest:
                case asio::kLatenciesChanged:
                case asio::kSupportsTimeInfo:
                case asio::kSupportsTimeCode:
                case asio::kSupportsInputMonitor: return 1;
                default: return 0;
            }
        case asio::kEngineVersion: return 2;
        // Acknowledged only: the device goes on with the buffers it has, so blocks keep their length.
        case asio::kResetRequest: return 1;
        case asio::kBufferSizeChange: return 0;
        case asio::kResyncRequest: return 1;
        case asio::kLatenciesChanged: return 1;
        case asio::kSupportsTimeInfo: return 1;
        default: return 0;
    }
}

ZQ_Rts_Asio::ZQ_Rts_Asio(const char* displayName, const char* id) : ZQ_Rts(displayName) {
    std::snprintf(classId, sizeof classId, "%s", id);
}

ZQ_Rts_Asio::~ZQ_Rts_Asio() {
    ZQ_Rts_Asio* self = this;
    activeDriver.compare_exchange_strong(self, nullptr);
    if (streaming.load()) {
        streaming.store(false);
        while (busy.load() != 0) std::this_thread::yield();
        driver->stop();
    }
    release();
}

void ZQ_Rts_Asio::release() {
    if (driver == nullptr) return;
    driver->Release();
    driver = nullptr;
}

ZQ_result ZQ_Rts_Asio::init() {
    const ZQ_result base = ZQ_Rts::init();
    if (base != ZQ_OK) return base;
    static constexpr const char* kProcedure = "ZQ_Rts_Asio::init";

    if (!comStarted) comStarted = SUCCEEDED(CoInitialize(nullptr));
    release();
    wchar_t wideId[kClassIdSize] = {};
    CLSID clsid{};
    if (MultiByteToWideChar(CP_ACP, 0, classId, -1, wideId, kClassIdSize) > 0 &&
        SUCCEEDED(CLSIDFromString(wideId, &clsid))) {
        void* object = nullptr;
        if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, clsid, &object)))
            driver = static_cast<asio::Driver*>(object);
    }
    if (driver == nullptr || driver->init(nullptr) != 1)
        return reportFailure(__LINE__, kProcedure, "ASIOInit");

    long inputsFound = 0;
    long outputsFound = 0;
    if (driver->getChannels(&inputsFound, &outputsFound) != asio::kOk)
        return reportFailure(__LINE__, kProcedure, "ASIOGetChannels");
    inputCount = inputsFound < kMaxChannels ? static_cast<int32_t>(inputsFound) : kMaxChannels;
    outputCount = outputsFound < kMaxChannels ? static_cast<int32_t>(outputsFound) : kMaxChannels;
    if (inputCount < 0) inputCount = 0;
    if (outputCount < 0) outputCount = 0;

    long minimum = 0, maximum = 0, preferred = 0, step = 0;
    if (driver->getBufferSize(&minimum, &maximum, &preferred, &step) != asio::kOk)
        return reportFailure(__LINE__, kProcedure, "ASIOGetBufferSize");
    minimumSize = minimum;
    maximumSize = maximum;
    preferredSize = preferred;
    granularity = step;

    for (double rate : kRates) {
        if (driver->canSampleRate(rate) == asio::kOk)
            modes.insert(new Mode(static_cast<int32_t>(rate), 32, preferredSize, inputCount));
    }

    int32_t accepted = 0;
    for (int32_t i = 0; i < inputCount; ++i) {
        asio::ChannelInfo info{};
        info.channel = i;
        info.isInput = 1;
        if (driver->getChannelInfo(&info) != asio::kOk) continue;
        const uint32_t format = formatOf(info.type);
        if (format == 0) continue;
        inputs.insert(newChannel(info, format, preferredSize, i));
        ++accepted;
    }
    inputCount = accepted;
    activeDriver.store(this, std::memory_order_release);
    return ZQ_OK;
}

ZQ_result ZQ_Rts_Asio::mode(Mode* newMode) {
    const ZQ_result base = ZQ_Rts::mode(newMode);
    if (base != ZQ_OK) return base;
    static constexpr const char* kProcedure = "ZQ_Rts_Asio::mode";
    if (driver == nullptr) return reportFailure(__LINE__, kProcedure, "ASIOSetSampleRate");
    if (driver->setSampleRate(static_cast<double>(newMode->rate)) != asio::kOk)
        return reportFailure(__LINE__, kProcedure, "ASIOSetSampleRate");

    int32_t used = 0;
    inputs.forEach<Chan>([&](Chan* chan) {
        if (used >= kMaxChannels) return;
        descriptors[used++] = {1, chan->index, {nullptr, nullptr}};
    });
    const int32_t inputsUsed = used;
    int32_t accepted = 0;
    for (int32_t i = 0; i < outputCount; ++i) {
        asio::ChannelInfo info{};
        info.channel = i;
        info.isInput = 0;
        if (driver->getChannelInfo(&info) != asio::kOk) continue;
        const uint32_t format = formatOf(info.type);
        if (format == 0) continue;
        outputs.insert(newChannel(info, format, preferredSize, i));
        descriptors[inputsUsed + accepted++] = {0, i, {nullptr, nullptr}};
    }
    outputCount = accepted;

    if (driver->createBuffers(reinterpret_cast<asio::BufferInfo*>(descriptors), inputsUsed + outputCount,
                              preferredSize, &callbacks) != asio::kOk)
        return reportFailure(__LINE__, kProcedure, "ASIOCreateBuffers");
    streaming.store(true);
    if (driver->start() != asio::kOk) {
        streaming.store(false);
        return reportFailure(__LINE__, kProcedure, "ASIOStart");
    }
    return ZQ_OK;
}

ZQ_result ZQ_Rts_Asio::free() {
    // No buffer switch may be pointing channels at a block while the outputs go.
    streaming.store(false);
    while (busy.load() != 0) std::this_thread::yield();
    ZQ_Rts::free();
    if (driver == nullptr || driver->stop() != asio::kOk)
        return reportFailure(__LINE__, "ZQ_Rts_Asio::free", "ASIOStop");
    // Many drivers hold one set of buffers at a time and refuse a second createBuffers: the next mode
    // starts from none.
    driver->disposeBuffers();
    return ZQ_OK;
}

ZQ_result ZQ_Rts_Asio::exit() {
    const ZQ_result base = ZQ_Rts::exit();
    release();
    return base;
}

void ZQ_Rts_Asio::switchBuffers(long index) {
    busy.fetch_add(1);
    if (streaming.load() && current != nullptr && (index == 0 || index == 1)) {
        int32_t slot = 0;
        const auto point = [&](Chan* chan) {
            chan->data = static_cast<uint8_t*>(descriptors[slot++].buffers[index]);
        };
        inputs.forEach<Chan>(point);
        outputs.forEach<Chan>(point);
        if (blockCallback != nullptr) blockCallback();
    }
    busy.fetch_sub(1);
}
