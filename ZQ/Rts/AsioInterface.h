// The ASIO driver's COM interface, declared here from its binary layout (Windows x86_64, where long
// is 32 bits): the methods in vtable order after IUnknown's, the records and the callbacks.
#pragma once

#include <windows.h>

#include <cstdint>

namespace asio {

using Bool = long;
using Error = long;

// Zero is success and the failures listed here are negative, so a result is compared with kOk and
// not tested as a truth value.
constexpr Error kOk = 0;
constexpr Error kNotPresent = -1000;
constexpr Error kHardwareMalfunction = -999;
constexpr Error kInvalidParameter = -998;
constexpr Error kInvalidMode = -997;
constexpr Error kNoClock = -995;

// The caller sets channel and isInput before getChannelInfo; the driver fills in the rest.
struct ChannelInfo {
    long channel;
    Bool isInput;
    Bool isActive;
    long channelGroup;
    long type;
    char name[32];
};
// Five 4-byte longs and the 32-byte name make 52; with 8-byte longs it would be 72 and the build
// stops.
static_assert(sizeof(ChannelInfo) == 52);

// ZQ_Rts_Asio::Descriptor repeats this layout, so a change to one must be made to both.
struct BufferInfo {
    Bool isInput;
    long channelNum;
    void* buffers[2];
};
// The two longs fill the 8 bytes before the pointers, so there is no padding: 4 + 4 + 2 * 8 = 24.
static_assert(sizeof(BufferInfo) == 24);

struct Time;  // never read by the host

// No entry takes a user pointer, so the functions must find their driver object through static
// state.
struct Callbacks {
    void (*bufferSwitch)(long index, Bool directProcess);
    void (*sampleRateDidChange)(double rate);
    long (*asioMessage)(long selector, long value, void* message, double* option);
    Time* (*bufferSwitchTimeInfo)(Time* params, long index, Bool directProcess);
};
static_assert(sizeof(Callbacks) == 32);

// A 64-bit count in two 32-bit halves, high half first: hi = 1, lo = 5 is 4294967301.
struct Samples {
    unsigned long hi, lo;
};
struct TimeStamp {
    unsigned long hi, lo;
};
struct ClockSource {
    long index;
    long associatedChannel;
    long associatedGroup;
    Bool isCurrentSource;
    char name[32];
};
static_assert(sizeof(ClockSource) == 48);

// Message selectors of the asioMessage callback.
enum Selector : long {
    // Here `value` holds another selector, the one being asked about.
    kSelectorSupported = 1,
    kEngineVersion = 2,
    kResetRequest = 3,
    kBufferSizeChange = 4,
    kResyncRequest = 5,
    kLatenciesChanged = 6,
    kSupportsTimeInfo = 7,
    kSupportsTimeCode = 8,
    kMmcCommand = 9,
    kSupportsInputMonitor = 10,
};

// The driver object; the class id under which it is installed is also this interface's id.
struct Driver : public IUnknown {
    // IUnknown takes vtable slots 0 to 2, so this is slot 3 and outputReady slot 23; adding,
    // removing or reordering a virtual, even a destructor, would send calls to the wrong method.
    // Unlike the Error methods, this one returns non-zero for success.
    virtual Bool STDMETHODCALLTYPE init(void* sysHandle) = 0;
    virtual void STDMETHODCALLTYPE getDriverName(char* name) = 0;
    virtual long STDMETHODCALLTYPE getDriverVersion() = 0;
    virtual void STDMETHODCALLTYPE getErrorMessage(char* text) = 0;
    virtual Error STDMETHODCALLTYPE start() = 0;
    virtual Error STDMETHODCALLTYPE stop() = 0;
    virtual Error STDMETHODCALLTYPE getChannels(long* inputs, long* outputs) = 0;
    virtual Error STDMETHODCALLTYPE getLatencies(long* input, long* output) = 0;
    virtual Error STDMETHODCALLTYPE getBufferSize(long* minimum, long* maximum, long* preferred,
                                                  long* granularity) = 0;
    virtual Error STDMETHODCALLTYPE canSampleRate(double rate) = 0;
    virtual Error STDMETHODCALLTYPE getSampleRate(double* rate) = 0;
    virtual Error STDMETHODCALLTYPE setSampleRate(double rate) = 0;
    // `count` goes in as the room in `clocks` and comes back as the number filled in.
    virtual Error STDMETHODCALLTYPE getClockSources(ClockSource* clocks, long* count) = 0;
    virtual Error STDMETHODCALLTYPE setClockSource(long reference) = 0;
    virtual Error STDMETHODCALLTYPE getSamplePosition(Samples* position, TimeStamp* time) = 0;
    virtual Error STDMETHODCALLTYPE getChannelInfo(ChannelInfo* info) = 0;
    // Inputs and outputs share one array, and `count` covers both; the driver writes each entry's
    // two buffer pointers.
    virtual Error STDMETHODCALLTYPE createBuffers(BufferInfo* infos, long count, long bufferSize,
                                                  Callbacks* callbacks) = 0;
    virtual Error STDMETHODCALLTYPE disposeBuffers() = 0;
    virtual Error STDMETHODCALLTYPE controlPanel() = 0;
    virtual Error STDMETHODCALLTYPE future(long selector, void* option) = 0;
    virtual Error STDMETHODCALLTYPE outputReady() = 0;
};

}  // namespace asio
