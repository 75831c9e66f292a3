#include "ZQ/Rts/Jack.h"

#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZQ/Rts/JackLibrary.h"
#include "ZQ/Rts/JackServers.h"

namespace {

constexpr const char* kReportSource = "ZQ/Rts/Jack";

void (*blockCallback)() = nullptr;
ZQ_Chain jackDrivers;
// The driver whose client is open, if any; touched on the user-interface thread only.
ZQ_Rts_Jack* connectedDriver = nullptr;

std::string statusText(jack_status_t status) {
    static constexpr struct {
        int bit;
        const char* name;
    } bits[] = {{JackFailure, "JackFailure"},
                {JackInvalidOption, "JackInvalidOption"},
                {JackNameNotUnique, "JackNameNotUnique"},
                {JackServerStarted, "JackServerStarted"},
                {JackServerFailed, "JackServerFailed"},
                {JackServerError, "JackServerError"},
                {JackNoSuchClient, "JackNoSuchClient"},
                {JackLoadFailure, "JackLoadFailure"},
                {JackInitFailure, "JackInitFailure"},
                {JackShmFailure, "JackShmFailure"},
                {JackVersionError, "JackVersionError"},
                {JackBackendError, "JackBackendError"},
                {JackClientZombie, "JackClientZombie"}};
    std::string text;
    for (const auto& bit : bits) {
        if ((status & bit.bit) == 0) continue;
        if (!text.empty()) text += " | ";
        text += bit.name;
    }
    return text.empty() ? "no status bits" : text;
}

// A failed JACK call, reported as the framework reports a failed device call: the function's name is
// the message. `detail` goes to standard error first (libjack's own messages are silenced).
ZQ_result reportFailure(int line, const char* procedure, const char* function, const std::string& server,
                        const std::string& detail) {
    std::fprintf(stderr, "ZQ_Rts_Jack: %s on server \"%s\" failed: %s\n", function, server.c_str(),
                 detail.c_str());
    ZQ_error_func(kReportSource, line, procedure, __DATE__, __TIME__, function);
    return ZQ_ERROR_AUDIO;
}

void copyName(char (&to)[64], const char* from) { std::snprintf(to, sizeof to, "%s", from); }

// A float channel named after the physical port it stands for.
ZQ_Rts_Jack::Chan* newChannel(const std::string& port, int32_t count, int32_t index) {
    auto* chan = new ZQ_Rts_Jack::Chan;
    copyName(chan->name, port.c_str());
    chan->format = ZQ_Rts_Jack::kFloatFormat;
    chan->count = count;
    chan->index = index;
    return chan;
}

// The physical ports of one direction, at most the driver's channel limit.
std::vector<std::string> physicalPorts(const zq_jack::Library& jack, jack_client_t* client,
                                       unsigned long flags) {
    std::vector<std::string> names;
    const char** ports = jack.get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags | JackPortIsPhysical);
    if (ports == nullptr) return names;
    for (int i = 0; ports[i] != nullptr && i < ZQ_Rts_Jack::kMaxChannels; ++i) names.emplace_back(ports[i]);
    jack.free(ports);
    return names;
}

}  // namespace

struct JackCallbacks {
    static int process(jack_nframes_t frames, void* driver) {
        static_cast<ZQ_Rts_Jack*>(driver)->switchBuffers(frames);
        return 0;
    }
    // The next cycle brings its length with it; this only keeps the figure for whoever asks.
    static int bufferSize(jack_nframes_t frames, void* driver) {
        static_cast<ZQ_Rts_Jack*>(driver)->announcedBlock.store(static_cast<int32_t>(frames),
                                                                std::memory_order_relaxed);
        return 0;
    }
    static int xrun(void* driver) {
        static_cast<ZQ_Rts_Jack*>(driver)->xruns.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    // libjack calls this from its own thread once the server is gone, and no process call follows.
    static void shutdown(jack_status_t, const char*, void* driver) {
        auto* self = static_cast<ZQ_Rts_Jack*>(driver);
        self->lost.store(true, std::memory_order_release);
        self->streaming.store(false, std::memory_order_release);
    }
};

ZQ_result ZQ_Rts_Jack::classInit(void (*block)()) {
    blockCallback = block;
    const zq_jack::Library* jack = zq_jack::library();
    if (jack == nullptr) return ZQ_OK;
    const std::vector<std::string> servers = zq_jack::runningServers(*jack);
    const std::vector<std::string> names = zq_jack::displayNames(servers, zq_jack::defaultServer());
    for (std::size_t i = 0; i < servers.size(); ++i) {
        auto* driver = new (std::nothrow) ZQ_Rts_Jack(names[i].c_str(), servers[i].c_str());
        if (!driver) return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
        driver->enlist(jackDrivers);
    }
    return ZQ_OK;
}

void ZQ_Rts_Jack::classExit() { deleteAll(jackDrivers); }

ZQ_Rts_Jack::ZQ_Rts_Jack(const char* displayName, const char* serverToOpen)
    : ZQ_Rts(displayName), server(serverToOpen != nullptr ? serverToOpen : "") {}

ZQ_Rts_Jack::~ZQ_Rts_Jack() {
    // A host that skipped free and exit still leaves no client streaming into freed channels.
    if (current != nullptr) free();
    closeClient();
}

ZQ_result ZQ_Rts_Jack::openClient(const char* procedure) {
    // libjack keeps one server's shared state per process, so a second server's client would see the
    // first one's engine: one driver at a time holds a client.
    if (connectedDriver != nullptr && connectedDriver != this)
        return reportFailure(__LINE__, procedure, "jack_client_open", server,
                             std::string("this program is joined to JACK server \"") +
                                 connectedDriver->server +
                                 "\" already, and libjack joins one server per process");
    if (client != nullptr) return ZQ_OK;
    const zq_jack::Library& jack = *zq_jack::library();
    jack_status_t status{};
    const char* wanted = program_invocation_short_name[0] != '\0' ? program_invocation_short_name : "zq";
    client = jack.client_open(wanted, static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                              &status, server.c_str());
    if (client == nullptr)
        return reportFailure(__LINE__, procedure, "jack_client_open", server, statusText(status));
    connectedDriver = this;
    lost.store(false, std::memory_order_release);
    ownName = jack.get_client_name(client);
    return ZQ_OK;
}

void ZQ_Rts_Jack::closeClient() {
    streaming.store(false, std::memory_order_release);
    if (client == nullptr) return;
    // Closing a client whose server is gone only frees it on our side. Its ports go with it.
    zq_jack::library()->client_close(client);
    client = nullptr;
    active = false;
    if (connectedDriver == this) connectedDriver = nullptr;
    const auto forget = [](Chan* chan) { chan->port = nullptr; };
    inputs.forEach<Chan>(forget);
    outputs.forEach<Chan>(forget);
}

ZQ_result ZQ_Rts_Jack::init() {
    ZQ_result result = ZQ_Rts::init();
    if (result != ZQ_OK) return result;
    const zq_jack::Library* jack = zq_jack::library();
    if (jack == nullptr) return ZQ_ERROR_AUDIO_CANNOT_OPEN;
    // The client only looks at the server here; streaming opens it again, so that several drivers
    // can be initialised while one streams.
    if ((result = openClient("ZQ_Rts_Jack::init")) != ZQ_OK) return result;
    const int32_t rate = static_cast<int32_t>(jack->get_sample_rate(client));
    const int32_t block = static_cast<int32_t>(jack->get_buffer_size(client));
    announcedBlock.store(block, std::memory_order_relaxed);
    physicalCapture = physicalPorts(*jack, client, JackPortIsOutput);
    physicalPlayback = physicalPorts(*jack, client, JackPortIsInput);
    closeClient();

    // A JACK server runs at one rate and one buffer size, so it has exactly one mode.
    modes.insert(new Mode(rate, 32, block, static_cast<int32_t>(physicalCapture.size())));
    for (std::size_t i = 0; i < physicalCapture.size(); ++i)
        inputs.insert(newChannel(physicalCapture[i], block, static_cast<int32_t>(i)));
    return ZQ_OK;
}

ZQ_result ZQ_Rts_Jack::registerPorts() {
    const zq_jack::Library& jack = *zq_jack::library();
    ZQ_result result = ZQ_OK;
    const auto join = [&](Chan* chan, const char* prefix, unsigned long direction) {
        if (result != ZQ_OK) return;
        char portName[32];
        std::snprintf(portName, sizeof portName, "%s_%d", prefix, chan->index + 1);
        chan->port = jack.port_register(client, portName, JACK_DEFAULT_AUDIO_TYPE, direction, 0);
        if (chan->port == nullptr)
            result = reportFailure(__LINE__, "ZQ_Rts_Jack::mode", "jack_port_register", server, portName);
    };
    inputs.forEach<Chan>([&](Chan* chan) { join(chan, "in", JackPortIsInput); });
    for (std::size_t i = 0; i < physicalPlayback.size() && result == ZQ_OK; ++i) {
        auto* chan = newChannel(physicalPlayback[i], blockLimit, static_cast<int32_t>(i));
        outputs.insert(chan);
        join(chan, "out", JackPortIsOutput);
    }
    return result;
}

ZQ_result ZQ_Rts_Jack::connectPorts() {
    const zq_jack::Library& jack = *zq_jack::library();
    ZQ_result result = ZQ_OK;
    // A connection that exists already (made by the user) is not a failure.
    const auto join = [&](const char* from, const char* to) {
        if (result != ZQ_OK) return;
        const int code = jack.connect(client, from, to);
        if (code != 0 && code != EEXIST)
            result = reportFailure(__LINE__, "ZQ_Rts_Jack::mode", "jack_connect", server,
                                   std::string(from) + " -> " + to);
    };
    inputs.forEach<Chan>([&](Chan* chan) {
        join(physicalCapture[static_cast<std::size_t>(chan->index)].c_str(), jack.port_name(chan->port));
    });
    outputs.forEach<Chan>([&](Chan* chan) {
        join(jack.port_name(chan->port), physicalPlayback[static_cast<std::size_t>(chan->index)].c_str());
    });
    return result;
}

ZQ_result ZQ_Rts_Jack::mode(Mode* chosen) {
    ZQ_result result = ZQ_Rts::mode(chosen);
    if (result != ZQ_OK) return result;
    if ((result = openClient("ZQ_Rts_Jack::mode")) != ZQ_OK) return result;
    const zq_jack::Library& jack = *zq_jack::library();
    // Every callback is in place before the client is activated, as JACK requires.
    if (jack.set_process_callback(client, JackCallbacks::process, this) != 0)
        return reportFailure(__LINE__, "ZQ_Rts_Jack::mode", "jack_set_process_callback", server, "refused");
    if (jack.set_buffer_size_callback(client, JackCallbacks::bufferSize, this) != 0)
        return reportFailure(__LINE__, "ZQ_Rts_Jack::mode", "jack_set_buffer_size_callback", server,
                             "refused");
    if (jack.set_xrun_callback(client, JackCallbacks::xrun, this) != 0)
        return reportFailure(__LINE__, "ZQ_Rts_Jack::mode", "jack_set_xrun_callback", server, "refused");
    jack.on_info_shutdown(client, JackCallbacks::shutdown, this);

    blockLimit = std::max<int32_t>(chosen->block, 1);
    if ((result = registerPorts()) != ZQ_OK) return result;
    streaming.store(true, std::memory_order_release);
    if (jack.activate(client) != 0)
        return reportFailure(__LINE__, "ZQ_Rts_Jack::mode", "jack_activate", server, "refused");
    active = true;
    return connectPorts();
}

ZQ_result ZQ_Rts_Jack::free() {
    // Deactivating waits for a cycle in progress, so no block is being prepared once the output
    // channels go. A server that went away runs no cycle and takes no more calls.
    streaming.store(false, std::memory_order_release);
    ZQ_result result = ZQ_OK;
    if (client != nullptr && active && !isLost() && zq_jack::library()->deactivate(client) != 0)
        result = reportFailure(__LINE__, "ZQ_Rts_Jack::free", "jack_deactivate", server, "refused");
    closeClient();
    ZQ_Rts::free();
    return result;
}

ZQ_result ZQ_Rts_Jack::exit() {
    closeClient();
    const ZQ_result result = ZQ_Rts::exit();
    ownName.clear();
    physicalCapture.clear();
    physicalPlayback.clear();
    return result;
}

void ZQ_Rts_Jack::switchBuffers(uint32_t frames) {
    if (!streaming.load(std::memory_order_acquire) || lost.load(std::memory_order_relaxed) || !blockCallback)
        return;
    const zq_jack::Library& jack = *zq_jack::library();
    const auto fetch = [&](ZQ_Chain& chans) {
        for (ZQ_Chain_Item* item = chans.head.next; item != &chans.tail; item = item->next) {
            auto* chan = static_cast<Chan*>(item->owner);
            chan->block = static_cast<float*>(jack.port_get_buffer(chan->port, frames));
        }
    };
    fetch(inputs);
    fetch(outputs);
    const auto point = [](ZQ_Chain& chans, uint32_t offset, int32_t length) {
        for (ZQ_Chain_Item* item = chans.head.next; item != &chans.tail; item = item->next) {
            auto* chan = static_cast<Chan*>(item->owner);
            chan->data = reinterpret_cast<uint8_t*>(chan->block + offset);
            chan->count = length;
        }
    };
    // Every piece tells its length through each channel's count, so source and destination of a
    // conversion always agree, whatever size the server runs at.
    for (uint32_t offset = 0; offset < frames;) {
        const int32_t length =
            static_cast<int32_t>(std::min<uint32_t>(frames - offset, static_cast<uint32_t>(blockLimit)));
        point(inputs, offset, length);
        point(outputs, offset, length);
        blockCallback();
        offset += static_cast<uint32_t>(length);
    }
}
