/*
 * Weakens the bins of an input spectrum where the signal does not rise above a learned profile.
 * The signal's spectrum is measured against the profile, the resulting gains are transformed
 * backward into a kernel, and the kernel's two halves, transformed forward again, filter the input
 * spectrum and a delayed one, whose products are added. The first output uses the filter left by
 * the block before, the second the new one, so the order of steps matters. All parts must agree on
 * one size N, which setInput() sets and points() checks every block.
 */
#include "ZQ/Fourier/Noisegate.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Core/Lex.h"
#include "ZQ/Effect/Deline.h"
#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

const ZQ_Option ZQ_Fourier_Noisegate::options[] = {
    ZQ_creator_row<ZQ_Fourier_Noisegate>(),
    ZQ_option_row<&ZQ_Fourier_Noisegate::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Fourier_Noisegate::m_o1>("o1", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Fourier_Noisegate::m_o2>("o2", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Fourier_Noisegate::m_s>("s", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Fourier_Noisegate::m_a>("a"),
    ZQ_option_row<&ZQ_Fourier_Noisegate::m_w>("w"),
    ZQ_option_row<&ZQ_Fourier_Noisegate::m_delete>("delete"),
    ZQ_parent_row(ZQ_Effect::options),
};

namespace {

constexpr char kFollowsPipe[] = "the spectrum needs a length of its own, not its pipe's";
constexpr char kNotASpectrum[] =
    "the spectrum needs 2N entries for N points, N a power of two from 2 to 1024; the input stays as it was";
constexpr char kNoMemory[] = "no memory for the parts of that size";
constexpr double kFilterScale = 1.0 / 2097152.0;  // 2^-21: 1024 * 2^-31

ZQ_Fourier_Transform* makeTransform(const char* direction, const char* window, int32_t size) {
    auto* t = new (std::nothrow) ZQ_Fourier_Transform;
    if (!t) return nullptr;
    t->runByOwner = true;
    ZQ_Fourier_Transform::m_d(t, ZQ_value::ofText(direction));
    ZQ_Fourier_Transform::m_win(t, ZQ_value::ofText(window));
    if (size >= 0) t->setSize(size);
    return t;
}

// The delay line, set up through its own options as a script would: one group writing `output` at
// gain 1, one tap of kDelay samples at amplitude 1.
ZQ_Effect* makeDelayLine(ZQ_Buffer* output) {
    // A failure of memory or of the command gives up the line and answers null; otherwise the
    // caller owns the result.
    auto* line = new (std::nothrow) ZQ_Effect_Deline;
    if (line && !line->hasStorage()) {
        delete line;
        return nullptr;
    }
    if (!line) return nullptr;
    char command[] = "ZQ_Effect_Deline %o -g -go %o -ga 1.0 -d -dt %i -da 1.0";
    // The two queries (-g, -d) answer the new group and delay; nothing needs them.
    void* const unused = nullptr;
    if (ZQ_command(command, line, unused, output, unused, ZQ_Fourier_Noisegate::kDelay) != ZQ_OK) {
        delete line;
        return nullptr;
    }
    return line;
}

void setDelayLineInput(ZQ_Effect* delayLine, ZQ_Buffer* input) {
    if (!delayLine) return;
    char command[] = "ZQ_Effect_Deline %o -i %o";
    ZQ_command(command, delayLine, input);
}

// 128 has 8 bits, 0 has none. The value must not be negative: shifted right, it would settle at -1
// and never reach 0.
int32_t significantBits(int32_t v) {
    int32_t bits = 0;
    while (v >> bits) ++bits;
    return bits;
}

}  // namespace

// A transform or buffer that cannot be allocated stays null; points() then answers 0 and process()
// does nothing. By setInput()'s rule size 5 means 64 points; the two half transforms get their
// size only there.
ZQ_Fourier_Noisegate::ZQ_Fourier_Noisegate() {
    // Made while a pipe is being built, the parts join it behind the gate: the pipe runs the delay
    // line after the gate, and the transforms leave their running to the gate.
    delayed = new (std::nothrow) ZQ_Buffer(0);
    profile = new (std::nothrow) ZQ_Buffer(0);
    ZQ_fourier_expose(profile);
    gains = new (std::nothrow) ZQ_Buffer(0);
    analyser = makeTransform("forward", "sin", 5);
    delayedTransform = makeTransform("forward", "none", 5);
    if (delayedTransform) delayedTransform->input = static_cast<ZQ_Buffer*>(delayed);
    kernelTransform = makeTransform("backward", "none", 5);
    if (kernelTransform) kernelTransform->input = static_cast<ZQ_Buffer*>(gains);
    firstHalfTransform = makeTransform("forward", "none", -1);
    secondHalfTransform = makeTransform("forward", "none", -1);
    if (kernelTransform && firstHalfTransform && secondHalfTransform) {
        firstHalfTransform->input = static_cast<ZQ_Buffer*>(kernelTransform->spectrum);
        secondHalfTransform->input = static_cast<ZQ_Buffer*>(kernelTransform->spectrum);
    }
    if (delayed) delayLine = makeDelayLine(delayed);
}

// The delay line and the transforms go before the buffers they were linked to. Both outputs go
// with the gate, even given ones; the input and the signal are left alone.
ZQ_Fourier_Noisegate::~ZQ_Fourier_Noisegate() {
    // Each reference clears itself when what it names goes, so nothing is deleted twice, even a
    // buffer given as both outputs.
    delete delayLine;
    delete analyser;
    delete delayedTransform;
    delete kernelTransform;
    delete firstHalfTransform;
    delete secondHalfTransform;
    delete output1;
    delete output2;
    delete delayed;
    delete profile;
    delete gains;
}

// Answers 0 when the gate cannot run. For N = 64 the profile needs 33 entries, one for each bin
// from 0 to N/2, and the gains 128, two per bin.
int32_t ZQ_Fourier_Noisegate::points() const {
    ZQ_Fourier_Transform* parts[] = {analyser, delayedTransform, kernelTransform, firstHalfTransform,
                                     secondHalfTransform};
    const int32_t n = kernelTransform ? kernelTransform->points() : 0;
    if (n == 0 || !profile || !gains || !delayed) return 0;
    for (ZQ_Fourier_Transform* part : parts)
        if (!part || part->points() != n) return 0;
    // Buffers that a script can reach may have been resized under the gate.
    if (profile->capacity < n / 2 + 1 || gains->capacity < 2 * n) return 0;
    return n;
}

// The checks come before the first change, so a refused buffer leaves everything as it was. An
// accepted one clears the learned profile and resets the gains, even at an unchanged size.
bool ZQ_Fourier_Noisegate::setInput(ZQ_Buffer* buffer) {
    const int32_t length = buffer->length;
    if (length == -1) {
        ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_PARAM, kFollowsPipe);
        return false;
    }
    if (length < kMinInputLength || length > kMaxInputLength || (length & (length - 1)) != 0) {
        ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_PARAM, kNotASpectrum);
        return false;
    }
    // Length 128 has 8 significant bits and gives size 5, N = 64; length 4 gives size 0, N = 2.
    const int32_t size = significantBits(length) - 3;
    ZQ_Fourier_Transform* parts[] = {analyser, delayedTransform, kernelTransform, firstHalfTransform,
                                     secondHalfTransform};
    for (ZQ_Fourier_Transform* part : parts)
        if (part) part->setSize(size);
    if (firstHalfTransform && kernelTransform)
        firstHalfTransform->input = static_cast<ZQ_Buffer*>(kernelTransform->spectrum);
    if (secondHalfTransform && kernelTransform)
        secondHalfTransform->input = static_cast<ZQ_Buffer*>(kernelTransform->spectrum);
    if (!profile) {
        profile = new (std::nothrow) ZQ_Buffer(0);
        ZQ_fourier_expose(profile);
    }
    if (!gains) {
        gains = new (std::nothrow) ZQ_Buffer(0);
        if (kernelTransform) kernelTransform->input = static_cast<ZQ_Buffer*>(gains);
    }
    if (profile) profile->resize(length / 4 + 1);  // zeroed
    if (gains) {
        gains->resize(length);
        for (int32_t j = 0; gains->capacity == length && j < length; j += 2) {
            gains->primary[j] = kUnityGain;
            gains->primary[j + 1] = 0;
        }
    }
    input = buffer;
    // Short memory is reported but the input stays set; points() keeps process() idle while the
    // parts do not fit.
    if (points() != length / 2) ZQ_refuse_option(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, kNoMemory);
    return true;
}

void ZQ_Fourier_Noisegate::process() {
    const int32_t n = points();
    if (n == 0 || !input) return;
    const int32_t* x = samples(input);
    if (!x || input->currentLength() < 2 * n) return;

    auto run = [](ZQ_Fourier_Transform* t) {
        if (!t->ready) t->prepare();
        if (t->ready) t->runBlock();
    };
    run(kernelTransform);
    // In a pipe the delay line runs after the gate, so `delayed` still holds what it wrote in the
    // block before. Both filter passes need this spectrum.
    run(delayedTransform);
    // Has to run before splitKernel() replaces the spectra of both halves.
    applyFilter(output1, x, n);  // the previous block's filter
    run(analyser);
    learnGains(n);
    run(kernelTransform);
    splitKernel(n);
    applyFilter(output2, x, n);
}

// A bin's gain is the share of its magnitude above the profile as it stood before this block. With
// old = 100, m = 400 gives gain 0.75 and, while learning, moves the profile a tenth of the way, to
// 130; m = 80 gives gain 0 and profile 98.
void ZQ_Fourier_Noisegate::learnGains(int32_t n) {
    const int32_t* a = analyser->spectrum->primary;
    int32_t* p = profile->primary;
    int32_t* g = gains->primary;
    const bool learning = adapt;
    for (int32_t k = 0; k <= n / 2; ++k) {
        const double re = a[2 * k], im = a[2 * k + 1];
        const double m = std::sqrt(re * re + im * im);
        const double old = p[k];
        if (learning) p[k] = ZQ_truncate_saturated(old + (m - old) * 0.1);
        const double mm = m > old ? m : old;
        // A bin with nothing in it passes, and no division by zero happens.
        const double gain = mm == 0 ? 1.0 : (mm - old) / mm;
        // Gain 1 is stored as 2097151, just below 2^21, which kFilterScale later takes out.
        // Dividing by 1024 leaves headroom: 1024 such gains summed in the backward transform reach
        // 2147482624, still below 2^31.
        const int32_t stored = ZQ_truncate_saturated(gain * 2147483647.0 * (1.0 / 1024.0));
        g[2 * k] = stored;
        g[2 * k + 1] = 0;
        // Mirroring bin k at N - k makes the real gains symmetric, so the kernel is real and
        // splitKernel() can drop the imaginary parts. Bin 0 has no mirror, and bin N/2 is its own.
        if (k > 0) {
            g[2 * (n - k)] = stored;
            g[2 * (n - k) + 1] = 0;
        }
    }
}

// For N = 4, r0 i0 r1 i1 r2 i2 r3 i3 becomes r0 r1 0 0 r2 r3 0 0. This overwrites the kernel, so
// kernelTransform must run again before another split.
void ZQ_Fourier_Noisegate::splitKernel(int32_t n) {
    // The real parts of h's two halves, each padded with zeros to N samples: the first half at the
    // front of the plane, the second behind it. Reading index 2j before writing index j keeps it in place.
    int32_t* h = kernelTransform->spectrum->primary;
    const int32_t half = n / 2;
    for (int32_t j = 0; j < half; ++j) h[j] = h[2 * j];
    for (int32_t j = 0; j < half; ++j) h[n + j] = h[n + 2 * j];
    std::memset(h + half, 0, sizeof(int32_t) * static_cast<std::size_t>(n - half));
    std::memset(h + n + half, 0, sizeof(int32_t) * static_cast<std::size_t>(n - half));
    auto run = [](ZQ_Fourier_Transform* t, const int32_t* from, int32_t count) {
        if (!t->ready) t->prepare();
        if (t->ready) t->runForward(from, count);
    };
    run(firstHalfTransform, h, n);
    run(secondHalfTransform, h + n, n);
}

// The current spectrum meets the kernel's first half, the delayed one its second. With xr = 1000,
// ar = 2^21 and the other parts 0, re is 1000. A short output gets only the bins it has room for.
void ZQ_Fourier_Noisegate::applyFilter(ZQ_Buffer* output, const int32_t* x, int32_t n) {
    int32_t* out = samples(output);
    if (!out) return;
    const int32_t bins = output->currentLength() / 2 < n ? output->currentLength() / 2 : n;
    const int32_t* d = delayedTransform->spectrum->primary;
    const int32_t* h2 = firstHalfTransform->spectrum->primary;
    const int32_t* h3 = secondHalfTransform->spectrum->primary;
    for (int32_t k = 0; k < bins; ++k) {
        const double xr = x[2 * k], xi = x[2 * k + 1];
        const double dr = d[2 * k], di = d[2 * k + 1];
        const double ar = h2[2 * k], ai = h2[2 * k + 1];
        const double br = h3[2 * k], bi = h3[2 * k + 1];
        // Products with the conjugates; read before written, so the output may be X itself.
        const double re = (xr * ar + xi * ai) * kFilterScale + (dr * br + di * bi) * kFilterScale;
        const double im = (xi * ar - xr * ai) * kFilterScale + (di * br - dr * bi) * kFilterScale;
        out[2 * k] = ZQ_truncate_saturated(re);
        out[2 * k + 1] = ZQ_truncate_saturated(im);
    }
}

ZQ_value ZQ_Fourier_Noisegate::m_i(ZQ_Fourier_Noisegate* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_OBJECT) {
        auto* buffer = static_cast<ZQ_Buffer*>(value.asObject());
        if (!buffer)
            self->input = nullptr;
        else
            self->setInput(buffer);
    }
    return ZQ_value::ofObject(self->input);
}

// A given object, even null, replaces the output. Without one, an unset output is made at the
// input's length, provided there is an input.
ZQ_value ZQ_Fourier_Noisegate::outputOption(ZQ_Fourier_Noisegate* self, ZQ_Ref<ZQ_Buffer>& output,
                                            ZQ_value value) {
    if (value.kind == ZQ_KIND_OBJECT) {
        auto* given = static_cast<ZQ_Buffer*>(value.asObject());
        if (given != output) {
            // One that the gate made itself goes when replaced; a given one goes back to its maker.
            ZQ_Buffer* replaced = output;
            const bool made = self->isMadeOutput(replaced);
            // Assigned before the test below, so that a buffer still serving as the other output
            // is not deleted.
            output = given;
            if (made && replaced != self->output1 && replaced != self->output2) delete replaced;
            self->forgetMadeOutput(replaced);
        }
    } else if (!output && self->input) {
        output = new (std::nothrow) ZQ_Buffer(self->input->length);
        ZQ_fourier_expose(output);
        self->rememberMadeOutput(output);
    }
    return ZQ_value::ofObject(output);
}

ZQ_value ZQ_Fourier_Noisegate::m_o1(ZQ_Fourier_Noisegate* self, ZQ_value value) {
    return outputOption(self, self->output1, value);
}

ZQ_value ZQ_Fourier_Noisegate::m_o2(ZQ_Fourier_Noisegate* self, ZQ_value value) {
    return outputOption(self, self->output2, value);
}

// The signal feeds both the analyser, from which the gains come, and the delay line, whose output
// buffer takes the signal's length here; a null signal empties that buffer.
ZQ_value ZQ_Fourier_Noisegate::m_s(ZQ_Fourier_Noisegate* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_OBJECT) {
        auto* buffer = static_cast<ZQ_Buffer*>(value.asObject());
        self->signal = buffer;
        if (self->analyser) self->analyser->input = buffer;
        setDelayLineInput(self->delayLine, buffer);
        if (self->delayed) self->delayed->resize(buffer ? buffer->currentLength() : 0);
    }
    return ZQ_value::ofObject(self->signal);
}

// Switches only the learning; a frozen profile still decides the gains. Values that are not
// integers are ignored.
ZQ_value ZQ_Fourier_Noisegate::m_a(ZQ_Fourier_Noisegate* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_INT) self->adapt = value.asInt() != 0;
    return ZQ_value::ofInt(self->adapt ? 1 : 0);
}

ZQ_value ZQ_Fourier_Noisegate::m_w(ZQ_Fourier_Noisegate* self, ZQ_value) {
    return ZQ_value::ofObject(self->profile);
}

// The object is gone after the delete, so the answer must not come from a member.
ZQ_value ZQ_Fourier_Noisegate::m_delete(ZQ_Fourier_Noisegate* self, ZQ_value) {
    delete self;
    return ZQ_EMPTY;
}

bool ZQ_Fourier_Noisegate::isMadeOutput(ZQ_Buffer* buffer) const {
    return buffer && (madeOutputs_[0] == buffer || madeOutputs_[1] == buffer);
}

// One slot is free here: the output being filled was empty, so at most the other one holds a made
// buffer.
void ZQ_Fourier_Noisegate::rememberMadeOutput(ZQ_Buffer* buffer) {
    ZQ_Ref<ZQ_Buffer>& slot = madeOutputs_[0] ? madeOutputs_[1] : madeOutputs_[0];
    slot = buffer;
}

// A made buffer still in use as the other output stays remembered, so that it is deleted when that
// one is replaced.
void ZQ_Fourier_Noisegate::forgetMadeOutput(ZQ_Buffer* buffer) {
    for (ZQ_Ref<ZQ_Buffer>& slot : madeOutputs_)
        if (buffer && slot == buffer && slot != output1 && slot != output2) slot = nullptr;
}
