// The root of every class that commands create.
#pragma once

#include <new>

#include "ZQ/Core/Option.h"

// Command handles are ZQ_Object addresses, so every class keeps ZQ_Object as its first (and only)
// ZQ_Object base: a derived pointer and its handle are then the same address.
class ZQ_API ZQ_Object {
public:
    // Filled by the interpreter after the creator returns; null for objects made in code.
    const ZQ_Option* classTable = nullptr;
    // The text of the creating command; not owned, the caller keeps it alive.
    const char* command = nullptr;

    ZQ_Object() = default;
    ZQ_Object(const ZQ_Object&) = delete;
    ZQ_Object& operator=(const ZQ_Object&) = delete;
    virtual ~ZQ_Object();

    static ZQ_value m_delete(ZQ_Object* self, ZQ_value value);

    static const ZQ_Option options[];
};

// The usual creator: a new object of the class, or null when memory runs out.
template <class T>
ZQ_Object* zq_detail::create() {
    return new (std::nothrow) T;
}
template <class T>
constexpr ZQ_Option ZQ_creator_row() {
    return ZQ_creator_row(&zq_detail::create<T>);
}
