#include "qorv/plugin/SoundSide.h"

#include <algorithm>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"
#include "qorv/app/Application.h"
#include "qorv/plugin/SampleConversion.h"
#include "qorv/plugin/SteadyBlock.h"

namespace qorv::plugin {

namespace {

// Writable and alive as long as the program, as the interpreter needs its commands.
char cClock[] = "ZQ_Effect %o -clock %i";

ZQ_Soundpipe* pipeOf(const ZQ_Application& application) {
    return static_cast<ZQ_Soundpipe*>(application.objects[ZQ_Application::kPipe]);
}

// One piece of at most the application's block length, starting at sample `start`.
void runPiece(ZQ_Application& application, const float* input, float* left, float* right, int32_t start,
              int32_t n) {
    ZQ_Soundpipe* pipe = pipeOf(application);
    auto* in = static_cast<ZQ_Buffer*>(application.objects[ZQ_Application::kInputBuffer]);
    auto* out = static_cast<ZQ_Buffer*>(application.objects[ZQ_Application::kOutputBuffer]);
    if (!pipe || !in || !out || !in->primary || !out->primary) return;
    n = std::min({n, in->capacity, out->capacity});

    // The whole piece is read before any of it is written, so the input may share an output's array.
    toFixed(input + start, in->primary, n);
    ZQ_Soundpipe::m_bl(pipe, ZQ_value::ofInt(n));
    pipe->process();
    // Both outputs carry the same signal; a host may pass the same array for both.
    fromFixed(out->primary, left + start, right ? right + start : nullptr, n);
}

}  // namespace

bool takeSampleRate(ZQ_Application& application, double rate) {
    // Only a rate the effects take reaches them, so the application's rate and their clocks agree.
    // Not-a-number fails both comparisons.
    if (!(rate >= 1.0 && rate <= static_cast<double>(ZQ_Effect::kMaxClock))) return false;
    application.sampleRate = static_cast<int32_t>(rate);
    if (ZQ_Soundpipe* pipe = pipeOf(application))
        pipe->effects.forEach<ZQ_Effect>([&application](ZQ_Effect* effect) {
            ZQ_command(cClock, static_cast<void*>(effect), application.sampleRate);
        });
    return true;
}

void runBlock(ZQ_Application& application, const float* input, float* left, float* right, int32_t frames) {
    if (!input || !left) return;
    const int32_t piece = application.maxBlock > 0 ? application.maxBlock : ZQ_Application::kMaxBlock;
    if (processSteadyBlock(application, input, left, right, frames, piece)) return;
    for (int32_t start = 0; start < frames; start += piece)
        runPiece(application, input, left, right, start, std::min(piece, frames - start));
}

}  // namespace qorv::plugin
