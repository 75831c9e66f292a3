// A reference that one object keeps to another and that is cleared when the other is deleted, so a
// script that deletes a buffer leaves its readers with no buffer instead of freed memory.
#pragma once

#include "ZQ/Core/Chain.h"
#include "ZQ/Core/Object.h"

class ZQ_API ZQ_Reference {
public:
    ZQ_Reference() = default;
    ZQ_Reference(const ZQ_Reference&) = delete;
    ZQ_Reference& operator=(const ZQ_Reference&) = delete;
    ~ZQ_Reference() { reset(nullptr); }

    // Points at `target` (null for none), signed up in its referrer list.
    void reset(ZQ_Object* target);
    ZQ_Object* target() const { return target_; }

private:
    friend class ZQ_Object;
    ZQ_Object* target_ = nullptr;
    ZQ_Chain_Item link_{this};  // in the target's referrer list
};

// The typed form, read and written like the plain pointer it replaces.
template <class T>
class ZQ_Ref : public ZQ_Reference {
public:
    ZQ_Ref& operator=(T* target) {
        reset(target);
        return *this;
    }
    operator T*() const { return static_cast<T*>(target()); }
    T* operator->() const { return static_cast<T*>(target()); }
};
