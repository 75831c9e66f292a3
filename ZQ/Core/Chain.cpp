/*
 * Links and unlinks items between two fixed sentinels, so neither operation needs a special case
 * for an empty chain or either end.
 */
#include "ZQ/Core/Chain.h"

ZQ_Chain::ZQ_Chain() {
    head.next = &tail;
    tail.prev = &head;
}

void ZQ_Chain::insert(ZQ_Chain_Item* item, ZQ_Chain_Item* before) {
    if (item->chain) return;
    // A mark outside this chain would splice the item into another one.
    if (before && before != &tail && before->chain != this) return;
    item->chain = this;
    if (!before) before = &tail;
    ZQ_Chain_Item* previous = before->prev;
    previous->next = item;
    before->prev = item;
    item->prev = previous;
    item->next = before;
    ++count;
}

void ZQ_Chain::remove(ZQ_Chain_Item* item) {
    if (item->chain != this) return;
    item->prev->next = item->next;
    item->next->prev = item->prev;
    // A null chain lets insert accept the item again; its prev and next stay stale until then.
    item->chain = nullptr;
    --count;
}
