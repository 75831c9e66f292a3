// Intrusive doubly linked lists: the link lives in the object it links, and no chain owns its items.
#pragma once

#include <cstdint>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

class ZQ_Chain;

class ZQ_API ZQ_Chain_Item {
public:
    ZQ_Chain_Item* prev = nullptr;  // null in a chain's head sentinel
    ZQ_Chain_Item* next = nullptr;  // null in a chain's tail sentinel
    void* owner;                    // the object holding this link; null for sentinels
    ZQ_Chain* chain = nullptr;      // the chain the item is in, or null

    explicit ZQ_Chain_Item(void* owner) : owner(owner) {}
    ZQ_Chain_Item(const ZQ_Chain_Item&) = delete;
    ZQ_Chain_Item& operator=(const ZQ_Chain_Item&) = delete;
};

class ZQ_API ZQ_Chain {
public:
    ZQ_Chain_Item head{nullptr};
    ZQ_Chain_Item tail{nullptr};
    int32_t count = 0;

    ZQ_Chain();
    ZQ_Chain(const ZQ_Chain&) = delete;
    ZQ_Chain& operator=(const ZQ_Chain&) = delete;

    // Puts `item` just before `before`, or at the end when `before` is null; an item that is in a
    // chain already stays where it is.
    void insert(ZQ_Chain_Item* item, ZQ_Chain_Item* before = nullptr);
    // Takes `item` out; an item of another chain is left alone.
    void remove(ZQ_Chain_Item* item);

    bool contains(const ZQ_Chain_Item* item) const { return item->chain == this; }

    // Calls `visit(owner)` for each item from the head; `visit` may remove the item it is given.
    template <class T, class Visit>
    void forEach(Visit&& visit) {
        for (ZQ_Chain_Item* item = head.next; item != &tail;) {
            ZQ_Chain_Item* following = item->next;
            visit(static_cast<T*>(item->owner));
            item = following;
        }
    }
};
