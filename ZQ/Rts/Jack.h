// The JACK driver: one per running JACK server, streaming through our own client on that server.
// libjack is loaded at run time (see JackLibrary.h), so this header names none of its types.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "ZQ/Rts/Rts.h"

struct _jack_client;
struct _jack_port;

class ZQ_Rts_Jack : public ZQ_Rts {
public:
    static constexpr int kMaxChannels = 16;
    // Channels are the server's own 32-bit float buffers, one sample after another.
    static constexpr uint32_t kFloatFormat = 0x1002004;

    class Chan : public ZQ_Rts::Chan {
    public:
        int32_t index = 0;           // this direction's port number, from 0
        _jack_port* port = nullptr;  // our port (in_1, out_1, ...), null until registered
        float* block = nullptr;      // the port's whole buffer of the current JACK cycle
    };

    // Creates one driver per JACK server running for this user and appends each to the class list and
    // the registry, the driver of the default server first. Servers are found by their sockets, and the
    // default one also by opening a client on it, as servers that make no socket (PipeWire's) are
    // reached only that way. Without libjack there are none.
    static ZQ_result classInit(void (*block)());
    static void classExit();

    // `serverToOpen` is the JACK server's whole name, as jackd's -n takes it; the display name may be a
    // shortened one.
    ZQ_Rts_Jack(const char* displayName, const char* serverToOpen);
    ~ZQ_Rts_Jack() override;

    ZQ_result init() override;
    ZQ_result exit() override;
    ZQ_result mode(Mode* mode) override;
    ZQ_result free() override;

    const char* serverName() const { return server.c_str(); }
    // Our client's name on the server ("name:in_1" are its ports), as JACK gave it last.
    const std::string& clientName() const { return ownName; }
    // Set when the server went away; no block runs after that, and a new init starts over.
    bool isLost() const { return lost.load(std::memory_order_acquire); }
    // The server's buffer size as last announced.
    int32_t serverBlock() const { return announcedBlock.load(std::memory_order_relaxed); }
    long xrunCount() const { return xruns.load(std::memory_order_relaxed); }

    // The audio thread's whole work for one JACK cycle of `frames` frames; public so that its cost
    // can be measured apart from the server.
    void switchBuffers(uint32_t frames);

private:
    friend struct JackCallbacks;  // libjack's callbacks, typed with its headers in Jack.cpp

    ZQ_result openClient(const char* procedure);
    void closeClient();
    ZQ_result registerPorts();
    ZQ_result connectPorts();

    std::string server;
    _jack_client* client = nullptr;
    bool active = false;
    std::string ownName;
    std::vector<std::string> physicalCapture;   // the server's capture ports, at most 16
    std::vector<std::string> physicalPlayback;  // the server's playback ports, at most 16
    // A JACK cycle longer than this is handed to the block callback in pieces of at most this many
    // frames, so the host's buffers, sized for the mode's block, always hold a piece.
    int32_t blockLimit = 0;
    std::atomic<bool> streaming{false};
    std::atomic<bool> lost{false};
    std::atomic<int32_t> announcedBlock{0};
    std::atomic<long> xruns{0};
};
