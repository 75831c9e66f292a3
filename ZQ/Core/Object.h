// The root of every class that commands create.
#pragma once

#include <cstddef>
#include <new>

#include "ZQ/Core/Chain.h"
#include "ZQ/Core/Option.h"

// Command handles are ZQ_Object addresses, so every class keeps ZQ_Object as its first (and only)
// ZQ_Object base: a derived pointer and its handle are then the same address.
class ZQ_API ZQ_Object {
public:
    // Filled by the interpreter after the creator returns; null for objects made in code.
    const ZQ_Option* classTable = nullptr;
    // The text of the creating command; not owned, the caller keeps it alive.
    const char* command = nullptr;
    // The ZQ_Reference items that point here; each is cleared when this object dies.
    ZQ_Chain referrers;

    ZQ_Object() = default;
    ZQ_Object(const ZQ_Object&) = delete;
    ZQ_Object& operator=(const ZQ_Object&) = delete;
    virtual ~ZQ_Object();

    // A copy of the `n` characters at `text`, ended by a zero, that lives as long as this object; null
    // without memory. Texts from a console line are kept this way by the objects that refer to them.
    const char* keepText(const char* text, std::size_t n);

    static ZQ_value m_delete(ZQ_Object* self, ZQ_value value);

    static const ZQ_Option options[];

private:
    struct KeptText;
    KeptText* keptTexts_ = nullptr;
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
