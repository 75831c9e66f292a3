// A recirculating multi-tap delay line: the input feeds a ring of 65536 samples, and each group sums
// its taps into its own output and feeds that sum back into the ring. Echoes, combs and small
// reverberators are made of it by commands.
#pragma once

#include <cstdint>

#include "ZQ/Effect/DelineGroup.h"
#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Effect_Deline : public ZQ_Effect {
public:
    using Group = ZQ_Effect_Deline_Group;
    using Delay = ZQ_Effect_Deline_Group_Delay;

    static constexpr int32_t kRingLength = 65536;  // a power of two, so positions wrap by masking
    static constexpr int32_t kPlanCapacity = 16384;
    // Plan entries: a group's taps, then its four closing entries.
    static constexpr int32_t kEntriesPerDelay = 2;
    static constexpr int32_t kEntriesPerGroup = 4;
    static constexpr int32_t kEndOfTaps = -1;  // never a delay: they are kept within 0 .. 65535
    static constexpr int32_t kNoOutput = -1;
    static constexpr int32_t kMaxGroups = kPlanCapacity / kEntriesPerGroup;

    ZQ_Ref<ZQ_Buffer> input;
    ZQ_Chain groups;  // owned, processed in list order
    Group* currentGroup = nullptr;
    int32_t* ring = nullptr;  // kRingLength samples
    int32_t ringPos = 0;      // where the next sample goes; counts down
    // The tree flattened for the sample loop: per group, (delay, amplitude) per tap, kEndOfTaps, gain,
    // output slot (or kNoOutput), feedback.
    int32_t* plan = nullptr;
    int32_t planLength = 0;  // entries the tree needs; kept by the options, so the plan never overflows
    int32_t planCapacity = kPlanCapacity;

    // All the storage the effect processes with is taken here, none later.
    ZQ_Effect_Deline();
    ~ZQ_Effect_Deline() override;
    // False when the ring or the plan could not be allocated; such an effect is never made by command.
    bool hasStorage() const { return ring && plan && outputs_; }

    // What the options do, for program code. A new group or tap is appended and made current; null
    // when the plan has no room for it or memory ran out.
    Group* addGroup();
    Delay* addDelay(Group* group);
    void clearDelays(Group* group);
    // The group of this delay line at `handle`, or null; the handle is compared, never followed.
    Group* groupAt(const void* handle);

    // The ring offset a tap reads at: `time` in samples, or seconds at `clock`, truncated toward zero
    // and taken modulo the ring, so that every time is a defined delay of 1 .. 65536 samples.
    static int32_t tapOffset(float time, bool inSamples, int32_t clock);

    void process() override;
    void prepare() override;
    void clockChanged() override { ready = false; }
    void reset() override;

    static ZQ_value m_i(ZQ_Effect_Deline* self, ZQ_value value);
    static ZQ_value m_g(ZQ_Effect_Deline* self, ZQ_value value);
    static ZQ_value m_go(ZQ_Effect_Deline* self, ZQ_value value);
    static ZQ_value m_ga(ZQ_Effect_Deline* self, ZQ_value value);
    static ZQ_value m_gf(ZQ_Effect_Deline* self, ZQ_value value);
    static ZQ_value m_gc(ZQ_Effect_Deline* self, ZQ_value value);
    static ZQ_value m_d(ZQ_Effect_Deline* self, ZQ_value value);
    static ZQ_value m_dt(ZQ_Effect_Deline* self, ZQ_value value);
    static ZQ_value m_da(ZQ_Effect_Deline* self, ZQ_value value);
    static ZQ_value m_delete(ZQ_Effect_Deline* self, ZQ_value value);

    static const ZQ_Option options[];

private:
    // A group's output for one block. The plan holds an index to one of these, as a plane's address
    // does not fit a plan entry; the plane itself is fetched in `process`, in the block's direction.
    struct Output {
        ZQ_Buffer* buffer;
        int32_t* plane;
        int32_t length;
    };

    static ZQ_Object* create();
    template <int32_t Mode>
    void run(const int32_t* x, int32_t n);

    Output* outputs_ = nullptr;  // kMaxGroups slots
    int32_t outputCount_ = 0;    // slots the compiled plan uses
    int32_t compiled_ = 0;       // entries of the compiled plan
};
