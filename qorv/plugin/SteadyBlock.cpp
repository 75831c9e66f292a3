/*
 * Checks that the pipe is wired and set as expected, then carries a host block from the input
 * array to the outputs without writing the pipe's buffers. processSteadyBlock makes every test
 * before the first write, so after a false answer runBlock can still process the same block in
 * pieces. The loop in run keeps the filter's state in the effect itself, and the block length and
 * switching marks are set at the end, so either path can take the next block.
 */
#include "qorv/plugin/SteadyBlock.h"

#include "ZQ/Effect/Copy.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"
#include "qorv/app/Application.h"
#include "qorv/plugin/SampleConversion.h"

namespace qorv::plugin {

namespace {

// The objects of the product's pipe, as the application made them.
struct SteadyPipe {
    ZQ_Soundpipe* pipe;
    ZQ_Buffer* in;
    ZQ_Buffer* middle;
    ZQ_Buffer* out;
    ZQ_Effect_Copy* firstCopy;
    ZQ_Effect_Hipass* hipass;
    ZQ_Effect_Copy* secondCopy;
};

// The cast is unchecked, so T must match the object kept at `which`; a null entry stays null and
// is refused by processSteadyBlock.
template <class T>
T* slot(ZQ_Application& application, int which) {
    return static_cast<T*>(application.objects[which]);
}

// Follows its pipe's block length and holds a whole piece.
bool servesPieces(const ZQ_Buffer* buffer, const ZQ_Soundpipe* pipe, int32_t piece) {
    return buffer->length == -1 && buffer->pipe == pipe && buffer->capacity >= piece && buffer->primary;
}

// Switched the same way as in the block before, and ready; `on` is read once, as the pipe reads it.
bool steadyEffect(const ZQ_Effect& effect, bool& on) {
    on = effect.on.load(std::memory_order_relaxed);
    return on == effect.wasOn && effect.ready;
}

// Only such a copy moves samples one for one, which lets the single pass leave it out.
bool plainCopy(const ZQ_Effect_Copy& copy, const ZQ_Buffer* from, const ZQ_Buffer* to) {
    return copy.input == from && copy.output == to && copy.inStride == 1 && copy.outStride == 1 &&
           copy.mode.load(std::memory_order_relaxed) == ZQ_MODE_SET;
}

// The three effects, in this order and no others.
bool onlyEffects(ZQ_Soundpipe& pipe, const SteadyPipe& p) {
    const ZQ_Chain_Item* item = pipe.effects.head.next;
    for (const ZQ_Effect* expected : {static_cast<ZQ_Effect*>(p.firstCopy), static_cast<ZQ_Effect*>(p.hipass),
                                      static_cast<ZQ_Effect*>(p.secondCopy)}) {
        if (item == &pipe.effects.tail || item->owner != expected) return false;
        item = item->next;
    }
    // A further effect here would be skipped by the single pass, so the list has to end.
    return item == &pipe.effects.tail;
}

// Both switches are template arguments, so the loop tests neither of them per sample.
template <bool kFiltered, bool kBoth>
void run(const float* input, float* left, float* right, int32_t frames, ZQ_Effect_Hipass& hipass) {
    // Read once: a coefficient changed during the loop is first used in the next block.
    const uint32_t k = hipass.coefficient.load(std::memory_order_relaxed);
    const uint32_t halfK = k >> 1;
    uint32_t z = static_cast<uint32_t>(hipass.state);
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t x = toFixedSample(input[i]);
        int32_t y = x;
        if constexpr (kFiltered) {
            z = ZQ_lowpass_step(z, x, k, halfK);
            // High-pass is the input minus its low-passed part: x = 536870912 (0.5) and z =
            // 134217728 (0.125) give y = 402653184 (0.375).
            y = static_cast<int32_t>(static_cast<uint32_t>(x) - z);
        }
        // input[i] has been read by now, so the input may share either output's array.
        const float sample = fromFixedSample(y);
        left[i] = sample;
        if constexpr (kBoth) right[i] = sample;
    }
    if constexpr (kFiltered) hipass.state = static_cast<int32_t>(z);
}

}  // namespace

bool processSteadyBlock(ZQ_Application& application, const float* input, float* left, float* right,
                        int32_t frames, int32_t piece) {
    const SteadyPipe p{slot<ZQ_Soundpipe>(application, ZQ_Application::kPipe),
                       slot<ZQ_Buffer>(application, ZQ_Application::kInputBuffer),
                       slot<ZQ_Buffer>(application, ZQ_Application::kMiddleBuffer),
                       slot<ZQ_Buffer>(application, ZQ_Application::kOutputBuffer),
                       slot<ZQ_Effect_Copy>(application, ZQ_Application::kFirstCopy),
                       slot<ZQ_Effect_Hipass>(application, ZQ_Application::kHipass),
                       slot<ZQ_Effect_Copy>(application, ZQ_Application::kSecondCopy)};
    if (!p.pipe || !p.in || !p.middle || !p.out || !p.firstCopy || !p.hipass || !p.secondCopy) return false;
    if (frames <= 0 || piece <= 0) return false;
    // A block of 100 frames with pieces of 512 needs room for only 100.
    const int32_t longest = frames < piece ? frames : piece;
    if (!servesPieces(p.in, p.pipe, longest) || !servesPieces(p.middle, p.pipe, longest) ||
        !servesPieces(p.out, p.pipe, longest))
        return false;
    // Left unset because || stops at the first failure; they are read only after all three calls
    // have filled them.
    bool firstOn, filterOn, secondOn;
    if (!steadyEffect(*p.firstCopy, firstOn) || !steadyEffect(*p.hipass, filterOn) ||
        !steadyEffect(*p.secondCopy, secondOn) || !firstOn || !secondOn)
        return false;
    if (!plainCopy(*p.firstCopy, p.in, p.middle) || !plainCopy(*p.secondCopy, p.middle, p.out)) return false;
    // The filter writes the same middle buffer as the first copy, so filterOn only decides whether
    // filtered or plain samples go out.
    if (p.hipass->input != p.in || p.hipass->output != p.middle || !onlyEffects(*p.pipe, p)) return false;

    const bool both = right && right != left;
    if (filterOn) {
        both ? run<true, true>(input, left, right, frames, *p.hipass)
             : run<true, false>(input, left, right, frames, *p.hipass);
    } else {
        both ? run<false, true>(input, left, right, frames, *p.hipass)
             : run<false, false>(input, left, right, frames, *p.hipass);
    }
    // What the pipe run piece by piece leaves: the last piece's block length, every plane steady.
    p.pipe->blockLength = (frames - 1) % piece + 1;
    // Taking 1 off before the remainder keeps whole multiples from giving 0: with pieces of 512,
    // 1024 frames leave 512 and 1000 leave 488.
    p.pipe->buffers.forEach<ZQ_Buffer>([](ZQ_Buffer* buffer) { buffer->side = 0; });
    p.pipe->effects.forEach<ZQ_Effect>([](ZQ_Effect* effect) { effect->direction = 0; });
    return true;
}

}  // namespace qorv::plugin
