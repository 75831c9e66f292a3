/*
 * Translates between operation words and the numbers stored for them.
 */
#include "ZQ/Effect/Arithmetic.h"

#include "ZQ/Core/Lex.h"

// Indexed by ZQ_operation, so the order must match the enum: "mul" is 2.
const char* const ZQ_operation_words[ZQ_OPER_COUNT] = {"add", "sub", "mul", "div"};

ZQ_value ZQ_operation_option(std::atomic<int32_t>& operation, const ZQ_value& value) {
    if (value.kind == ZQ_KIND_TEXT) {
        for (int32_t o = 0; o < ZQ_OPER_COUNT; ++o)
            if (ZQ_word_equal(ZQ_operation_words[o], value.asText()))
                operation.store(o, std::memory_order_relaxed);
    }
    return ZQ_value::ofText(ZQ_operation_words[operation.load(std::memory_order_relaxed)]);
}
