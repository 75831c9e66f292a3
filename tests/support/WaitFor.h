// Waiting in tests for something another thread or process brings about, without fixed sleeps.
#pragma once

#include <chrono>
#include <thread>

namespace zq_test {

// Polls `done` every millisecond for at most `limit`; its last answer is the result.
template <class Condition>
bool waitFor(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace zq_test
