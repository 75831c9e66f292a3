// Class tables: how the command language finds a class's creator and its options.
#pragma once

#include "ZQ/Core/Value.h"

class ZQ_Object;

// An option handler takes the object (of its class's own type, see ZQ_handler) and a value given or,
// for a query, an empty value; it answers the option's current value.
using ZQ_Handler = ZQ_value (*)(ZQ_Object* object, ZQ_value value);
using ZQ_Creator = ZQ_Object* (*)();

// One row of a class table. Row 0 holds an empty name and the creator; then one row per option of the
// class; then a parent link (no name, `parent` set); the root's table ends with a row of nothing.
struct ZQ_Option {
    const char* name;
    ZQ_Handler handler;
    ZQ_Creator creator;
    const ZQ_Option* parent;
    // For options whose value names an object: the class table it must belong to. The interpreter
    // checks it when it runs commands from outside; ZQ_TEXT_REFERENCE asks for a text word there and
    // ZQ_CODE_REFERENCE refuses every value there.
    const ZQ_Option* refersTo;
};

// One row of the registry `__ZQ`: a class name and its table; a row without a name ends it.
struct ZQ_Class {
    const char* name;
    const ZQ_Option* table;
};

extern ZQ_API const ZQ_Class __ZQ[];

// Marks options that keep a text pointer, which only a text word may give from outside.
extern ZQ_API const ZQ_Option ZQ_TEXT_REFERENCE[];

// Marks options that keep a routine to call or a raw pointer to write through: only program code may
// give them, since a console could otherwise hand an address that the program would then use.
extern ZQ_API const ZQ_Option ZQ_CODE_REFERENCE[];

namespace zq_detail {
template <class F>
struct HandlerTraits;
template <class T>
struct HandlerTraits<ZQ_value (*)(T*, ZQ_value)> {
    using Self = T;
};
template <auto Handler>
ZQ_value dispatch(ZQ_Object* object, ZQ_value value) {
    using Self = typename HandlerTraits<decltype(Handler)>::Self;
    return Handler(static_cast<Self*>(object), value);
}
template <class T>
ZQ_Object* create();
}  // namespace zq_detail

// For a handler that cannot do what it was asked (the object lacks what the option works on, or has
// no room left), called last before it returns: the interpreter shows `reason`, a fixed text, under
// the command and fails it with `code`. Kept per thread, as commands may run on several at once.
ZQ_API void ZQ_refuse_option(ZQ_result code, const char* reason);
// The refusal made on this thread since the last call, which clears it; false when there was none.
ZQ_API bool ZQ_take_option_refusal(ZQ_result& code, const char*& reason);

// Rows, written in the tables of each class.
constexpr ZQ_Option ZQ_creator_row(ZQ_Creator creator) { return {"", nullptr, creator, nullptr, nullptr}; }
constexpr ZQ_Option ZQ_no_creator_row() { return {"", nullptr, nullptr, nullptr, nullptr}; }
template <auto Handler>
constexpr ZQ_Option ZQ_option_row(const char* name, const ZQ_Option* refersTo = nullptr) {
    return {name, &zq_detail::dispatch<Handler>, nullptr, nullptr, refersTo};
}
constexpr ZQ_Option ZQ_parent_row(const ZQ_Option* parent) {
    return {nullptr, nullptr, nullptr, parent, nullptr};
}
constexpr ZQ_Option ZQ_end_row() { return {nullptr, nullptr, nullptr, nullptr, nullptr}; }

// The row of option `name` (a word) in `table` or its ancestors, or null.
ZQ_API const ZQ_Option* ZQ_find_option(const ZQ_Option* table, const char* name);

// True when `table` is `ancestor` or derives from it.
ZQ_API bool ZQ_table_derives(const ZQ_Option* table, const ZQ_Option* ancestor);

// The registered name of a class table, or null.
ZQ_API const char* ZQ_class_name(const ZQ_Option* table);
