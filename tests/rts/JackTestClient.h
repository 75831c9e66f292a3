// A client of the test's own on a JACK server, jackd's or PipeWire's, whichever libjack the program
// runs with: it feeds a counting signal into chosen ports and records others.
#pragma once

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace zq_test {

// A client of the test's own: it may play the counting signal on its port "feed" and record into its
// ports record_1, ... Sample k of the signal is ((k mod 4096) + 1) / 8192, exact in float and never
// zero, so a recording shows every lost, repeated or reordered sample. Feeding and recording are
// separate clients, so that JACK orders them around the client under test and adds no latency.
class TestClient {
public:
    static float signalAt(long k) { return static_cast<float>((k % 4096) + 1) / 8192.0f; }
    static constexpr std::size_t kCapacity = 1 << 20;

    TestClient(const std::string& server, const char* name, bool feeds, int recorders)
        : recordings_(static_cast<std::size_t>(recorders)) {
        jack_status_t status{};
        client_ = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                   &status, server.c_str());
        if (client_ == nullptr) return;
        if (feeds) feed_ = jack_port_register(client_, "feed", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        for (int i = 0; i < recorders; ++i) {
            const std::string portName = "record_" + std::to_string(i + 1);
            records_.push_back(
                jack_port_register(client_, portName.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
            recordings_[static_cast<std::size_t>(i)].resize(kCapacity);
        }
        jack_set_process_callback(client_, process, this);
        jack_set_xrun_callback(client_, countXrun, this);
        if (jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;
    ~TestClient() { close(); }

    void close() {
        if (client_ != nullptr) jack_client_close(client_);
        client_ = nullptr;
    }
    bool ready() const { return client_ != nullptr; }
    jack_client_t* client() const { return client_; }

    bool feedInto(const std::string& port) {
        return jack_connect(client_, jack_port_name(feed_), port.c_str()) == 0;
    }
    bool recordFrom(const std::string& port, int recorder) {
        return jack_connect(client_, port.c_str(),
                            jack_port_name(records_[static_cast<std::size_t>(recorder)])) == 0;
    }

    long recorded() const { return written_.load(std::memory_order_acquire); }
    // The late cycles the server announced to this client.
    long xruns() const { return xruns_.load(std::memory_order_relaxed); }
    // The recording of `recorder` as far as it has been written.
    std::vector<float> recording(int recorder) const {
        const auto& samples = recordings_[static_cast<std::size_t>(recorder)];
        return std::vector<float>(samples.begin(), samples.begin() + recorded());
    }

private:
    static int countXrun(void* self) {
        static_cast<TestClient*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    static int process(jack_nframes_t frames, void* self) {
        static_cast<TestClient*>(self)->run(frames);
        return 0;
    }
    void run(jack_nframes_t frames) {
        if (feed_ != nullptr) {
            auto* out = static_cast<float*>(jack_port_get_buffer(feed_, frames));
            for (jack_nframes_t i = 0; i < frames; ++i) out[i] = signalAt(played_++);
        }
        const long at = written_.load(std::memory_order_relaxed);
        const long kept = std::min<long>(static_cast<long>(kCapacity) - at, frames);
        for (std::size_t r = 0; r < records_.size(); ++r) {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(records_[r], frames));
            std::copy(in, in + kept, recordings_[r].begin() + at);
        }
        written_.store(at + kept, std::memory_order_release);
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* feed_ = nullptr;
    std::vector<jack_port_t*> records_;
    std::vector<std::vector<float>> recordings_;
    long played_ = 0;
    std::atomic<long> written_{0};
    std::atomic<long> xruns_{0};
};

// Whether `samples` hold, from their first nonzero sample to the silence that follows it (or their
// end), at least `least` samples of the counting signal. Where the signal starts is whatever the
// moment of connection made it; it may jump twice per xrun the server announced (a late cycle of a
// server without real-time scheduling repeats one block of a port and skips another), and nowhere else.
inline testing::AssertionResult carriesSignal(const std::vector<float>& samples, std::size_t least,
                                              long xruns) {
    std::size_t start = 0;
    while (start < samples.size() && samples[start] == 0.0f) ++start;
    std::size_t end = start;
    while (end < samples.size() && samples[end] != 0.0f) ++end;
    if (end - start < least)
        return testing::AssertionFailure() << "only " << end - start << " samples of signal";
    const auto counterOf = [](float sample) { return std::lround(sample * 8192.0f) - 1; };
    long next = counterOf(samples[start]);
    long jumps = 0;
    for (std::size_t i = start; i < end; ++i, ++next) {
        if (samples[i] == TestClient::signalAt(next)) continue;
        if (++jumps > 2 * xruns)
            return testing::AssertionFailure()
                   << "sample " << i << " is " << samples[i] << ", not " << TestClient::signalAt(next)
                   << ", after " << xruns << " xruns";
        next = counterOf(samples[i]);
    }
    return testing::AssertionSuccess();
}

}  // namespace zq_test
