#include "ZQ/Core/LiveObjects.h"

#include <mutex>
#include <unordered_set>
#include <vector>

#include "ZQ/Core/Object.h"

namespace {

// Objects are made and deleted on control threads only, never by the audio thread, so one mutex is
// enough to keep the plug-in's instances in one host apart.
struct LiveSet {
    std::mutex mutex;
    std::unordered_set<const void*> handles;
};

// Never destroyed: objects that live to the end of the process (a plug-in's, a script's) leave it from
// their destructors during exit, and stay reachable through it until then.
LiveSet& liveSet() {
    static LiveSet& set = *new LiveSet;
    return set;
}

}  // namespace

void ZQ_live_add(ZQ_Object* object) {
    LiveSet& set = liveSet();
    std::lock_guard lock(set.mutex);
    set.handles.insert(object);
}

void ZQ_live_forget(ZQ_Object* object) {
    LiveSet& set = liveSet();
    std::lock_guard lock(set.mutex);
    set.handles.erase(object);
}

ZQ_Object* ZQ_live_find(const void* handle) {
    LiveSet& set = liveSet();
    std::lock_guard lock(set.mutex);
    return set.handles.count(handle) ? static_cast<ZQ_Object*>(const_cast<void*>(handle)) : nullptr;
}

void ZQ_live_delete_all() {
    std::vector<const void*> handles;
    {
        LiveSet& set = liveSet();
        std::lock_guard lock(set.mutex);
        handles.assign(set.handles.begin(), set.handles.end());
    }
    // A pipe's destructor lets its members go rather than deleting them, so each handle is looked up
    // again before its object is deleted.
    for (const void* handle : handles)
        if (ZQ_Object* object = ZQ_live_find(handle)) delete object;
}
