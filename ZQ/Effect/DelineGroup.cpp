/*
 * Destroys a group's taps and finds one by its handle, walking the group's own chain.
 */
#include "ZQ/Effect/DelineGroup.h"

void ZQ_Effect_Deline_Group::clearDelays() {
    delays.forEach<ZQ_Effect_Deline_Group_Delay>([this](ZQ_Effect_Deline_Group_Delay* delay) {
        delays.remove(&delay->membership);
        delete delay;
    });
    // The tap it pointed to is gone, and a stale pointer would be dereferenced by the options.
    currentDelay = nullptr;
}

ZQ_Effect_Deline_Group_Delay* ZQ_Effect_Deline_Group::delayAt(const void* handle) {
    for (ZQ_Chain_Item* item = delays.head.next; item != &delays.tail; item = item->next)
        if (item->owner == handle) return static_cast<ZQ_Effect_Deline_Group_Delay*>(item->owner);
    return nullptr;
}
