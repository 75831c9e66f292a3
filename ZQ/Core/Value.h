// The tagged value that carries every argument and answer of the command language.
#pragma once

#include <cstdint>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

enum ZQ_kind : int32_t {
    ZQ_KIND_NONE = 0,    // a '%' form other than the placeholders; not to be used as a value
    ZQ_KIND_EMPTY = 1,   // no value: an option word, or what a query hands to a handler
    ZQ_KIND_INT = 2,     // signed 32-bit integer
    ZQ_KIND_FLOAT = 3,   // 32-bit IEEE float
    ZQ_KIND_TEXT = 4,    // pointer to text
    ZQ_KIND_OBJECT = 5,  // object handle (its address); with a length, a raw byte block
};

class ZQ_API ZQ_value {
public:
    // One machine word; an int or a float sits in its low 32 bits.
    std::uintptr_t payload = 0;
    int32_t kind = ZQ_KIND_NONE;
    int32_t length = -1;

    ZQ_value() = default;
    ZQ_value(std::uintptr_t payload, int32_t kind, int32_t length = -1)
        : payload(payload), kind(kind), length(length) {}
    ZQ_value(const ZQ_value&) = default;
    ZQ_value& operator=(const ZQ_value&) = default;
    virtual ~ZQ_value() = default;

    // Change notification from a widget bound to this value; the base ignores it.
    virtual void changed(void* datum);

    static ZQ_value ofInt(int32_t v);
    static ZQ_value ofFloat(float v);
    static ZQ_value ofText(const char* text);
    static ZQ_value ofObject(const void* object);

    // A handler takes kinds above empty as a value given; none and empty ask a query.
    bool given() const { return kind > ZQ_KIND_EMPTY; }

    int32_t asInt() const { return static_cast<int32_t>(static_cast<uint32_t>(payload)); }
    float asFloat() const;
    const char* asText() const { return reinterpret_cast<const char*>(payload); }
    void* asObject() const { return reinterpret_cast<void*>(payload); }

    // An int, or a float truncated toward zero when it fits in 32 bits; false for anything else.
    bool truncatedInt(int32_t& out) const;
};

// The empty value (payload 0, kind empty, length -1) that handlers return when they have nothing to say.
extern ZQ_API const ZQ_value ZQ_EMPTY;
