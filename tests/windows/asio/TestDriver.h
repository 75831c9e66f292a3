// The test ASIO driver's class id and its extra entries, through which a test plays the device:
// it fills the input halves, calls a buffer switch or sends a message, and reads the output halves.
// Its channels, sample types, rates, block and one failing call come from environment variables read
// when the driver object is created:
//   ZQ_TEST_ASIO_INPUTS, ZQ_TEST_ASIO_OUTPUTS   channel counts reported (default 2 and 2)
//   ZQ_TEST_ASIO_INPUT_TYPES, ..._OUTPUT_TYPES  sample types by channel, comma-separated, the last one
//                                               repeated (default 18); -1 makes that channel's
//                                               information unreadable
//   ZQ_TEST_ASIO_RATES                          rates accepted, comma-separated (default 44100,48000)
//   ZQ_TEST_ASIO_BLOCK                          preferred buffer size (default 64)
//   ZQ_TEST_ASIO_CLOCK                          1: from start to stop a thread of the driver switches
//                                               buffers every millisecond, as a device does
//   ZQ_TEST_ASIO_FAIL                           the one call that fails: init, getChannels,
//                                               getBufferSize, setSampleRate, createBuffers, start, stop
#pragma once

#define ZQ_TEST_ASIO_CLSID "{5A71A510-0000-4000-8000-00000000A510}"

extern "C" {
// Buffers the host asked for in its last createBuffers, or -1 before any.
using TestAsioBufferCount = long (*)();
// One half of descriptor `slot`'s buffers, with its direction and channel number, or null.
using TestAsioBuffer = void* (*)(long slot, long half, long* isInput, long* channel);
// Calls the host's buffer switch (or its time-info form) for `half`; 0 when not started.
using TestAsioPulse = int (*)(long half, int timeInfo);
// Buffer switches the driver's own thread has made.
using TestAsioClockedSwitches = long (*)();
// Sends the host one message and gives its answer.
using TestAsioMessage = long (*)(long selector, long value);
}
