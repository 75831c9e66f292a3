#include "ZQ/Sound/Buffer.h"

#include <cstring>
#include <new>

#include "ZQ/Sound/Soundpipe.h"

const ZQ_Option ZQ_Buffer::options[] = {
    ZQ_creator_row<ZQ_Buffer>(),
    ZQ_option_row<&ZQ_Buffer::m_l>("l"),
    ZQ_option_row<&ZQ_Buffer::m_t>("t", ZQ_TEXT_REFERENCE),
    ZQ_option_row<&ZQ_Buffer::m_limit>("limit"),
    ZQ_option_row<&ZQ_Buffer::m_delete>("delete"),
    ZQ_parent_row(ZQ_Object::options),
};

ZQ_Buffer::ZQ_Buffer(int32_t length) {
    if (ZQ_Soundpipe::current) ZQ_Soundpipe::current->buffers.insert(&membership);
    resize(length);
}

ZQ_Buffer::~ZQ_Buffer() {
    delete[] primary;
    if (membership.chain) membership.chain->remove(&membership);
}

int32_t ZQ_Buffer::currentLength() const {
    const int32_t n = length == -1 ? (pipe ? pipe->blockLength : 0) : length;
    // A pipe's block length raised past the sizing is clamped rather than read past the planes.
    if (n < 0) return 0;
    return n > capacity ? capacity : n;
}

void ZQ_Buffer::resize(int32_t newLength) {
    delete[] primary;
    primary = secondary = nullptr;
    capacity = 0;
    length = newLength;
    int32_t samples = newLength;
    if (newLength == -1) {
        pipe = ZQ_Soundpipe::current;
        samples = pipe ? pipe->blockLength : 0;
        // A buffer that follows a pipe is one of its buffers, so the pipe can let it go when it ends.
        if (pipe && membership.chain != &pipe->buffers) {
            if (membership.chain) membership.chain->remove(&membership);
            pipe->buffers.insert(&membership);
        }
    } else {
        pipe = nullptr;
    }
    if (samples <= 0) {
        length = length == -1 ? -1 : 0;
        return;
    }
    // Slack behind the planes: buffers made one after another would otherwise lie a whole number of
    // 4 KB pages apart (give or take the allocator's header), and the processor then takes loads from
    // one for loads of what was just stored to the other, stalling the copies between them.
    constexpr std::size_t kStagger = 520;  // samples, a little over 2 KB
    primary = new (std::nothrow) int32_t[2 * static_cast<std::size_t>(samples) + kStagger];
    if (!primary) {
        length = 0;
        return;
    }
    secondary = primary + samples;
    capacity = samples;
    position %= samples;
    std::memset(primary, 0, sizeof(int32_t) * samples);
}

void ZQ_Buffer::blendPendingCrossfade(int32_t n) {
    // Exact integer blend over one block, k / n of the way from the first signal to the second.
    const int32_t* from = side == -1 ? secondary : primary;  // switched off: processed first
    const int32_t* to = side == -1 ? primary : secondary;
    for (int32_t k = 0; k < n; ++k) {
        const int64_t mix = static_cast<int64_t>(to[k]) * k + static_cast<int64_t>(from[k]) * (n - k);
        primary[k] = static_cast<int32_t>(mix / n);
    }
}

int32_t* ZQ_Buffer::plane(int32_t direction) {
    if (direction != side) {
        const int32_t n = currentLength();
        if (side != 0 && n > 0) blendPendingCrossfade(n);
        if (direction != 0 && n > 0) std::memcpy(secondary, primary, sizeof(int32_t) * n);
        side = direction;
    }
    return side ? secondary : primary;
}

void ZQ_Buffer::clear() {
    if (primary) std::memset(primary, 0, sizeof(int32_t) * capacity);
}

ZQ_value ZQ_Buffer::m_l(ZQ_Buffer* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_INT) {
        const int32_t n = value.asInt();
        if (n >= -1 && n <= kMaxLength) self->resize(n);
    }
    return ZQ_value::ofInt(self->currentLength());
}

ZQ_value ZQ_Buffer::m_t(ZQ_Buffer* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_TEXT || value.kind == ZQ_KIND_OBJECT) self->name = value.asText();
    return ZQ_value::ofText(self->name ? self->name : "");
}

ZQ_value ZQ_Buffer::m_limit(ZQ_Buffer* self, ZQ_value value) {
    int32_t limit;
    if (value.truncatedInt(limit)) self->limit = limit;
    return ZQ_value::ofInt(self->limit);
}

ZQ_value ZQ_Buffer::m_delete(ZQ_Buffer* self, ZQ_value) {
    delete self;
    return ZQ_EMPTY;
}
