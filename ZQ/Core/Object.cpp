/*
 * Ties an object's end to what depends on it: the destructor nulls the references found in
 * referrers, which reset keeps current, and frees the kept texts.
 */
#include "ZQ/Core/Object.h"

#include <cstring>

#include "ZQ/Core/LiveObjects.h"
#include "ZQ/Core/Reference.h"

const ZQ_Option ZQ_Object::options[] = {
    ZQ_no_creator_row(),
    ZQ_option_row<&ZQ_Object::m_delete>("delete"),
    ZQ_end_row(),
};

// One kept text: the link, then the characters and their zero.
struct ZQ_Object::KeptText {
    KeptText* next;
};

ZQ_Object::~ZQ_Object() {
    if (classTable) ZQ_live_forget(this);
    referrers.forEach<ZQ_Reference>([this](ZQ_Reference* reference) {
        referrers.remove(&reference->link_);
        reference->target_ = nullptr;
    });
    while (keptTexts_) {
        KeptText* next = keptTexts_->next;
        ::operator delete(keptTexts_);
        keptTexts_ = next;
    }
}

const char* ZQ_Object::keepText(const char* text, std::size_t n) {
    void* memory = ::operator new(sizeof(KeptText) + n + 1, std::nothrow);
    if (!memory) return nullptr;
    auto* kept = new (memory) KeptText{keptTexts_};
    // The characters sit right behind the link in one block, so one delete frees both; "abc" needs
    // four bytes there.
    char* copy = reinterpret_cast<char*>(kept + 1);
    std::memcpy(copy, text, n);
    copy[n] = 0;
    keptTexts_ = kept;
    return copy;
}

void ZQ_Reference::reset(ZQ_Object* target) {
    if (target == target_) return;
    // The link must leave the old target's chain first, because insert ignores an item that is
    // still in one.
    if (target_) target_->referrers.remove(&link_);
    target_ = target;
    if (target_) target_->referrers.insert(&link_);
}

ZQ_value ZQ_Object::m_delete(ZQ_Object* self, ZQ_value) {
    delete self;
    return ZQ_EMPTY;
}
