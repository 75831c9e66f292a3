#include "ZQ/Core/Option.h"

#include "ZQ/Core/Lex.h"

const ZQ_Option ZQ_TEXT_REFERENCE[] = {ZQ_no_creator_row(), ZQ_end_row()};
const ZQ_Option ZQ_CODE_REFERENCE[] = {ZQ_no_creator_row(), ZQ_end_row()};

namespace {
struct Refusal {
    ZQ_result code = nullptr;
    const char* reason = nullptr;
};
// In the initial TLS block: in a plug-in that a host loads with dlopen, a thread's copy of a dynamic
// TLS variable is allocated when the thread first uses it, which may be in the host's audio thread,
// where a parameter's reaction runs its commands.
#if defined(__ELF__)
thread_local Refusal refusal __attribute__((tls_model("initial-exec")));
#else
thread_local Refusal refusal;
#endif
}  // namespace

void ZQ_refuse_option(ZQ_result code, const char* reason) { refusal = {code, reason}; }

bool ZQ_take_option_refusal(ZQ_result& code, const char*& reason) {
    if (!refusal.code) return false;
    code = refusal.code;
    reason = refusal.reason ? refusal.reason : code;
    refusal = {};
    return true;
}

const ZQ_Option* ZQ_find_option(const ZQ_Option* table, const char* name) {
    if (!table) return nullptr;
    // Row 0 (the creator) has no handler and is never an option.
    for (const ZQ_Option* row = table + 1; table;) {
        if (!row->name) {
            table = row->parent;
            row = table ? table + 1 : nullptr;
            continue;
        }
        // A class's own rows come before its parent's, so an option redefined in a derived class
        // hides the inherited one.
        if (row->handler && ZQ_word_equal(row->name, name)) return row;
        ++row;
    }
    return nullptr;
}

bool ZQ_table_derives(const ZQ_Option* table, const ZQ_Option* ancestor) {
    while (table) {
        if (table == ancestor) return true;
        // The null name of a parent or end row stops this scan; the creator row's empty name would
        // not.
        const ZQ_Option* row = table + 1;
        while (row->name) ++row;
        table = row->parent;
    }
    return false;
}

const char* ZQ_class_name(const ZQ_Option* table) {
    for (const ZQ_Class* entry = __ZQ; entry->name; ++entry)
        if (entry->table == table) return entry->name;
    return nullptr;
}
