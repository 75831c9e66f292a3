/*
 * Turns blocks of samples into spectra and spectra back into samples. Choosing a size makes the
 * ring, the spectrum and the window weights together, and blocks do nothing until all of them
 * exist. A forward block first pushes its input into the ring, then reads the ring oldest first
 * into bit-reversed places; a backward block loads its spectrum into such places directly. Both
 * then run the same butterflies in place, so the result stands where the reordered input stood.
 */
#include "ZQ/Fourier/Transform.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ZQ/Core/Lex.h"
#include "ZQ/Core/LiveObjects.h"
#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Fourier/Butterflies.h"
#include "ZQ/Fourier/Twiddle.h"

const char* const ZQ_Fourier_Transform::windowWords[2] = {"none", "sin"};

const ZQ_Option ZQ_Fourier_Transform::options[] = {
    ZQ_creator_row<ZQ_Fourier_Transform>(),
    ZQ_option_row<&ZQ_Fourier_Transform::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Fourier_Transform::m_w>("w"),
    ZQ_option_row<&ZQ_Fourier_Transform::m_d>("d"),
    ZQ_option_row<&ZQ_Fourier_Transform::m_win>("win"),
    ZQ_option_row<&ZQ_Fourier_Transform::m_s>("s"),
    ZQ_option_row<&ZQ_Fourier_Transform::m_delete>("delete"),
    ZQ_parent_row(ZQ_Effect::options),
};

namespace {

constexpr char kSizeOutOfRange[] = "the size runs from 0 to 11 (2 to 4096 points); it stays as it was";
constexpr char kNoMemory[] = "no memory for buffers of that size";

}  // namespace

// A class table that is already set marks a buffer as reachable, so a second call adds nothing to
// the live objects.
void ZQ_fourier_expose(ZQ_Buffer* buffer) {
    if (!buffer || buffer->classTable) return;
    buffer->classTable = ZQ_Buffer::options;
    ZQ_live_add(buffer);
}

// Asking for the shared table here keeps the cost of building it out of the first block.
ZQ_Fourier_Transform::ZQ_Fourier_Transform() { ZQ_fourier_twiddles(); }

ZQ_Fourier_Transform::~ZQ_Fourier_Transform() {
    delete history;
    delete spectrum;
    delete[] sinSquared_;
}

bool ZQ_Fourier_Transform::setSize(int32_t s) {
    if (s < 0 || s > kMaxSize) {
        ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_PARAM, kSizeOutOfRange);
        return false;
    }
    const int32_t n = 2 << s;
    auto* weights = new (std::nothrow) double[n];
    if (weights) {
        // Floating point here only: the window is weighed once per size, not per block.
        constexpr double kPi = 3.141592653589793;
        for (int32_t j = 0; j < n; ++j) {
            const double w = std::sin(j * kPi / n);
            weights[j] = w * w;
        }
    }
    if (!history)
        history = new (std::nothrow) ZQ_Buffer(n);
    else
        history->resize(n);
    // Whether the spectrum gets a handle is decided only when it is made, so an owner must set
    // runByOwner before the first setSize.
    if (!spectrum) {
        spectrum = new (std::nothrow) ZQ_Buffer(2 * n);
        // A gate's parts keep their spectra to themselves.
        if (!runByOwner) ZQ_fourier_expose(spectrum);
    } else {
        spectrum->resize(2 * n);
    }
    delete[] sinSquared_;
    sinSquared_ = weights;
    // The capacities tell whether the buffers really got the room asked for.
    if (!weights || !history || !spectrum || history->capacity != n || spectrum->capacity != 2 * n) {
        // Whatever was made stays, but the transform runs only once all of it is there.
        ZQ_refuse_option(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, kNoMemory);
        // Dropping the weights is what stops the transform: size 0 alone would still mean 2
        // points.
        delete[] sinSquared_;
        sinSquared_ = nullptr;
        size = 0;
        return false;
    }
    // runForward wraps only on reaching n exactly, so a position left from a larger size would run
    // past the ring.
    history->position = 0;
    size = s;
    return true;
}

// Checked anew for each block, since a command can resize the spectrum through its handle. Larger
// buffers pass; smaller ones give 0.
int32_t ZQ_Fourier_Transform::points() const {
    const int32_t n = 2 << size;
    const bool whole =
        sinSquared_ && history && spectrum && history->capacity >= n && spectrum->capacity >= 2 * n;
    return whole ? n : 0;
}

int32_t* ZQ_Fourier_Transform::spectrumPlane() { return points() ? samples(spectrum) : nullptr; }

void ZQ_Fourier_Transform::process() {
    if (!runByOwner) runBlock();
}

void ZQ_Fourier_Transform::runBlock() {
    if (!input) return;
    if (!backward) {
        // Without samples the count is 0 and the ring is transformed again as it stands.
        const int32_t* in = samples(input);
        runForward(in, in ? input->currentLength() : 0);
        return;
    }
    int32_t* x = spectrumPlane();
    const int32_t* in = samples(input);
    if (!x || !in) return;
    const int32_t n = points();
    const ZQ_Fourier_Twiddles& tw = ZQ_fourier_twiddles();
    // Drops the surplus low bits of the 12-bit reversal. With 1024 points (size 9) the shift is 2,
    // so j = 1 reverses to 2048 and lands at 512.
    const int32_t shift = 12 - (size + 1);
    // A spectrum shorter than N values reads as zeros beyond its end.
    const int32_t available = input->currentLength() / 2;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t r = tw.reversed[j] >> shift;
        x[2 * r] = j < available ? in[2 * j] : 0;
        x[2 * r + 1] = j < available ? in[2 * j + 1] : 0;
    }
    ZQ_fourier_butterflies(x, n, backward);
}

void ZQ_Fourier_Transform::runForward(const int32_t* in, int32_t count) {
    int32_t* x = spectrumPlane();
    if (!x) return;
    const int32_t n = points();
    int32_t* ring = history->primary;
    int32_t position = history->position;
    // A block longer than n overwrites its own beginning, which leaves the last n samples; a
    // shorter one keeps part of the earlier blocks.
    for (int32_t k = 0; k < count; ++k) {
        ring[position] = in[k];
        position = position + 1 == n ? 0 : position + 1;
    }
    history->position = position;

    const ZQ_Fourier_Twiddles& tw = ZQ_fourier_twiddles();
    const int32_t shift = 12 - (size + 1);
    const bool windowed = window == kWindowSin;
    for (int32_t j = 0; j < n; ++j) {
        // The next place to be written holds the oldest sample. With n = 8 and position 6, j = 3
        // gives 9, which wraps to 1.
        const int32_t oldest = position + j < n ? position + j : position + j - n;
        int32_t v = ring[oldest];
        if (windowed) v = static_cast<int32_t>(v * sinSquared_[j]);  // never above |v|
        const int32_t r = tw.reversed[j] >> shift;
        x[2 * r] = v;
        x[2 * r + 1] = 0;
    }
    ZQ_fourier_butterflies(x, n, backward);
}

ZQ_value ZQ_Fourier_Transform::m_i(ZQ_Fourier_Transform* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

// Read-only: a value passed in is ignored.
ZQ_value ZQ_Fourier_Transform::m_w(ZQ_Fourier_Transform* self, ZQ_value) {
    return ZQ_value::ofObject(self->spectrum);
}

// An unknown word changes nothing, and the answer is the direction in force.
ZQ_value ZQ_Fourier_Transform::m_d(ZQ_Fourier_Transform* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_TEXT) {
        if (ZQ_word_equal("forward", value.asText())) self->backward = false;
        if (ZQ_word_equal("backward", value.asText())) self->backward = true;
    }
    return ZQ_value::ofText(self->backward ? "backward" : "forward");
}

ZQ_value ZQ_Fourier_Transform::m_win(ZQ_Fourier_Transform* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_TEXT) {
        for (int32_t w = 0; w < 2; ++w)
            if (ZQ_word_equal(windowWords[w], value.asText())) self->window = w;
    }
    return ZQ_value::ofText(windowWords[self->window]);
}

// After a refused size this answers the old one, after failed memory 0.
ZQ_value ZQ_Fourier_Transform::m_s(ZQ_Fourier_Transform* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_INT) self->setSize(value.asInt());
    return ZQ_value::ofInt(self->size);
}

ZQ_value ZQ_Fourier_Transform::m_delete(ZQ_Fourier_Transform* self, ZQ_value) {
    delete self;
    return ZQ_EMPTY;
}
