// One block of samples with two planes: the primary that readers see, and the secondary into which an
// effect being switched on or off renders so that the next steady reader can crossfade the two.
#pragma once

#include <cstdint>

#include "ZQ/Core/Chain.h"
#include "ZQ/Core/Object.h"

class ZQ_Soundpipe;

// Samples are signed 32-bit integers with full scale 2^30, leaving one bit of headroom.
class ZQ_API ZQ_Buffer : public ZQ_Object {
public:
    static constexpr int32_t kFullScale = 1 << 30;
    // Longest plane a command may ask for (64 MiB each), far beyond any block or delay line.
    static constexpr int32_t kMaxLength = 1 << 24;

    int32_t length = -1;         // samples per block; -1 follows the block length of `pipe`
    int32_t capacity = 0;        // samples allocated for each plane
    const char* name = nullptr;  // referenced, not copied
    int32_t* primary = nullptr;
    int32_t* secondary = nullptr;    // directly behind `primary`, in the same allocation
    int32_t position = 0;            // ring position for delay lines, within 0 .. capacity - 1
    int32_t limit = kFullScale - 1;  // stored and reported only
    ZQ_Soundpipe* pipe = nullptr;    // followed while `length` is -1
    int32_t side = 0;                // -1, 0, +1: which plane is valid and which crossfade is pending
    ZQ_Chain_Item membership{this};  // in the buffer list of the pipe being built at creation

    // Joins the pipe being built, then sizes as `-l` does (-1 follows that pipe).
    explicit ZQ_Buffer(int32_t length = -1);
    ~ZQ_Buffer() override;

    // The samples in a block: `length`, or the pipe's block length, never more than `capacity`.
    int32_t currentLength() const;

    // The plane an effect with transition `direction` (-1, 0, +1) works on in this block; a pending
    // crossfade is blended into the primary plane first.
    int32_t* plane(int32_t direction);

    // Zeros the primary plane.
    void clear();

    // Frees the planes and allocates `newLength` samples for each (-1: the pipe being built's block
    // length), the primary zeroed.
    void resize(int32_t newLength);

    static ZQ_value m_l(ZQ_Buffer* self, ZQ_value value);
    static ZQ_value m_t(ZQ_Buffer* self, ZQ_value value);
    static ZQ_value m_limit(ZQ_Buffer* self, ZQ_value value);
    static ZQ_value m_delete(ZQ_Buffer* self, ZQ_value value);

    static const ZQ_Option options[];

private:
    void blendPendingCrossfade(int32_t n);
};
