// The set of objects that the interpreter made and that still live, so that commands from outside
// can be refused a handle that names nothing.
#pragma once

#include "ZQ_cfuncs/ZQ_cfuncs.h"

class ZQ_Object;

ZQ_API void ZQ_live_add(ZQ_Object* object);
ZQ_API void ZQ_live_forget(ZQ_Object* object);
// The object at `handle` when it is live, else null.
ZQ_API ZQ_Object* ZQ_live_find(const void* handle);
// Deletes every live object, in any order: the objects clear what refers to them as they go. For a
// console at its end, which cannot know which of its objects the script left alive.
ZQ_API void ZQ_live_delete_all();
