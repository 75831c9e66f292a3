#include "ZQ/Gener/Random.h"

#include <atomic>

namespace {
// Never seeded: every run of the program hears the same noise.
std::atomic<uint64_t> sharedState{0x853C49E6748FEA9Bu};
}  // namespace

ZQ_SharedRandom::ZQ_SharedRandom() : state_(sharedState.load(std::memory_order_relaxed)) {}

ZQ_SharedRandom::~ZQ_SharedRandom() { sharedState.store(state_, std::memory_order_relaxed); }
