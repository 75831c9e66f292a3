/*
 * Flattens a linked tree of groups and taps into an integer plan, then walks that plan once per
 * sample. The methods that grow or empty the tree keep planLength equal to the entries it needs
 * and clear ready. prepare writes the plan, and process relies on it: it fetches each output's
 * plane for the block and hands over to run. The ring and ringPos carry the signal from one block
 * to the next.
 */
#include "ZQ/Effect/Deline.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {
constexpr uint32_t kRingMask = ZQ_Effect_Deline::kRingLength - 1;
}

// A failed allocation leaves a null pointer for hasStorage to report, and the trailing () zeroes
// the ring, so it starts silent.
ZQ_Effect_Deline::ZQ_Effect_Deline()
    : ring(new (std::nothrow) int32_t[kRingLength]()),
      plan(new (std::nothrow) int32_t[kPlanCapacity]()),
      outputs_(new (std::nothrow) Output[kMaxGroups]()) {}

ZQ_Effect_Deline::~ZQ_Effect_Deline() {
    groups.forEach<Group>([this](Group* group) {
        // The link is a member of the group, so it must leave the chain before the delete frees
        // it; the group's destructor then destroys its taps.
        groups.remove(&group->membership);
        delete group;
    });
    delete[] outputs_;
    delete[] plan;
    delete[] ring;
}

ZQ_Object* ZQ_Effect_Deline::create() {
    auto* made = new (std::nothrow) ZQ_Effect_Deline;
    if (made && !made->hasStorage()) {
        delete made;
        return nullptr;
    }
    return made;
}

ZQ_Effect_Deline::Group* ZQ_Effect_Deline::addGroup() {
    // Room is checked before anything is allocated: the last planLength that still admits a group
    // is 16384 - 4 = 16380.
    if (planLength > planCapacity - kEntriesPerGroup) return nullptr;
    auto* group = new (std::nothrow) Group;
    if (!group) return nullptr;
    groups.insert(&group->membership);
    currentGroup = group;
    planLength += kEntriesPerGroup;
    ready = false;
    return group;
}

ZQ_Effect_Deline::Delay* ZQ_Effect_Deline::addDelay(Group* group) {
    if (!group || planLength > planCapacity - kEntriesPerDelay) return nullptr;
    auto* delay = new (std::nothrow) Delay;
    if (!delay) return nullptr;
    group->delays.insert(&delay->membership);
    group->currentDelay = delay;
    planLength += kEntriesPerDelay;
    ready = false;
    return delay;
}

void ZQ_Effect_Deline::clearDelays(Group* group) {
    if (!group) return;
    // The count has to be read before the taps go. Three taps give back 6 entries, while the
    // group's own 4 stay reserved.
    planLength -= kEntriesPerDelay * group->delays.count;
    group->clearDelays();
    ready = false;
}

ZQ_Effect_Deline::Group* ZQ_Effect_Deline::groupAt(const void* handle) {
    for (ZQ_Chain_Item* item = groups.head.next; item != &groups.tail; item = item->next)
        if (item->owner == handle) return static_cast<Group*>(item->owner);
    return nullptr;
}

int32_t ZQ_Effect_Deline::tapOffset(float time, bool inSamples, int32_t clock) {
    const float samples = inSamples ? time : static_cast<float>(clock) * time;
    const float whole = std::trunc(samples);
    // Also catches a product of clock and time that overflows to infinity.
    if (!std::isfinite(whole)) return 0;
    // Only the remainder modulo the ring counts; fmod is exact, so huge times wrap like small ones.
    double offset = std::fmod(static_cast<double>(whole), static_cast<double>(kRingLength));
    // fmod keeps the sign of its first operand: -1 becomes 65535, and 70000 comes out as 4464.
    if (offset < 0) offset += kRingLength;
    return static_cast<int32_t>(offset);
}

void ZQ_Effect_Deline::prepare() {
    if (!input || !hasStorage()) return;
    int32_t entries = 0, slots = 0;
    bool fits = true;
    groups.forEach<Group>([&](Group* group) {
        // Checked before the group's first write, so plan is never overrun; once one group fails,
        // the later ones are skipped too.
        if (!fits || entries + kEntriesPerGroup + kEntriesPerDelay * group->delays.count > planCapacity) {
            fits = false;
            return;
        }
        group->delays.forEach<Delay>([&](Delay* delay) {
            delay->timePosition = entries;
            plan[entries++] = tapOffset(delay->time.load(std::memory_order_relaxed),
                                        delay->inSamples.load(std::memory_order_relaxed), clock);
            delay->amplitudePosition = entries;
            plan[entries++] = delay->amplitude.load(std::memory_order_relaxed);
        });
        plan[entries++] = kEndOfTaps;
        plan[entries++] = group->gain.load(std::memory_order_relaxed);
        if (ZQ_Buffer* output = group->output) {
            // Slots cannot run out, since each group takes at least 4 plan entries and kMaxGroups
            // is the capacity divided by 4.
            outputs_[slots] = {output, nullptr, 0};
            plan[entries++] = slots++;
        } else {
            plan[entries++] = kNoOutput;
        }
        plan[entries++] = group->feedback.load(std::memory_order_relaxed);
    });
    if (!fits) return;  // the options never let the tree outgrow the plan
    compiled_ = entries;
    outputCount_ = slots;
    ready = true;
}

void ZQ_Effect_Deline::reset() {
    // ringPos may stay where it is, because a ring of zeros reads the same from any position.
    if (ring) std::memset(ring, 0, sizeof(int32_t) * kRingLength);
}

void ZQ_Effect_Deline::process() {
    // Output planes and lengths may change from block to block, so every block compiles afresh.
    ready = false;
    const int32_t* x = samples(input);
    if (!x) return;
    const int32_t n = input->currentLength();
    for (int32_t s = 0; s < outputCount_; ++s) {
        Output& output = outputs_[s];
        output.plane = samples(output.buffer);
        // Length 0 keeps every index in run negative, so a null plane is never written.
        output.length = output.plane ? output.buffer->currentLength() : 0;
    }
    ZQ_with_mode(mode.load(std::memory_order_relaxed), [&](auto m) { run<decltype(m)::value>(x, n); });
}

template <int32_t Mode>
void ZQ_Effect_Deline::run(const int32_t* x, int32_t n) {
    // The ring, the plan and the outputs never overlap: stores to one leave the others in registers.
    int32_t* __restrict const r = ring;
    const int32_t* __restrict const entries = plan;
    const int32_t* const planEnd = entries + compiled_;
    const Output* __restrict const outs = outputs_;
    uint32_t position = static_cast<uint32_t>(ringPos);
    for (int32_t k = 0; k < n; ++k) {
        uint32_t acc = static_cast<uint32_t>(x[k]);
        for (const int32_t* p = entries; p != planEnd;) {
            // Each tap reads what was written t + 1 samples ago; its term is bits 31 .. 62 of the
            // product, and the terms add up with 32-bit wrap-around.
            uint32_t sum = 0;
            for (; p[0] != kEndOfTaps; p += 2) {
                const int64_t tap = r[(position + static_cast<uint32_t>(p[0]) + 1u) & kRingMask];
                // The 64-bit tap widens the product: an amplitude of 2^30 turns a sample of 1000
                // into 500.
                sum += static_cast<uint32_t>((tap * p[1]) >> 31);
            }
            const int64_t total = static_cast<int32_t>(sum);
            if (p[2] != kNoOutput) {
                const Output& out = outs[p[2]];
                // The sample goes to the output's last n samples; an output shorter than the block
                // takes the tail of it.
                const int32_t index = out.length - n + k;
                // With 48 output samples and a block of 64, writing starts at k = 16.
                if (index >= 0)
                    out.plane[index] =
                        ZQ_combine<Mode>(out.plane[index], static_cast<int32_t>((total * p[1]) >> 23));
            }
            // Feedback takes the sum before gain, so gain changes only the output's level.
            acc += static_cast<uint32_t>((total * p[3]) >> 23);
            p += kEntriesPerGroup;
        }
        // Stored after all taps have read, as offset 65535 still needs the old sample in this
        // slot.
        r[position] = static_cast<int32_t>(acc);
        position = (position - 1u) & kRingMask;
    }
    ringPos = static_cast<int32_t>(position);
}
