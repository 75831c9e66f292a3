#include "ZQ/Core/Interpreter.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "ZQ/Core/Lex.h"
#include "ZQ/Core/LiveObjects.h"

const char* ZQ_specialobject = nullptr;

namespace {

// The pending word while no option is pending: the object position.
constexpr char kNothingPending[] = "-";

bool nothingPending(const char* word) { return word[0] == '-' && word[1] == 0; }

int wordLength(const char* word) {
    int n = 0;
    while (word[n] != ' ' && word[n] != 0) ++n;
    return n;
}

// One value word as read: its value, where its text starts, the index of its separator and whether
// it ended the command.
struct Word {
    ZQ_value value;
    int start;
    int separator;
    bool last;
    bool placeholder = false;  // the value came from the arguments, not from the text
};

class Execution {
public:
    Execution(int flags, char* text, char* result, int* capacity, ZQ_Arguments& arguments)
        : flags_(flags), text_(text), result_(result), capacity_(capacity), arguments_(arguments) {}

    ZQ_result run();

private:
    bool flag(int f) const { return (flags_ & f) != 0; }
    ZQ_result readValue(int start, Word& word);
    ZQ_result applyOption(const char* pending, const Word& word);
    ZQ_result takeObject(const Word& word);
    ZQ_result createObject(const Word& word);
    ZQ_result checkOptionValue(const ZQ_Option* row, const char* name, const ZQ_value& value);
    ZQ_result giveKeptText(const ZQ_Option* row, const Word& word);
    ZQ_value callHandler(const ZQ_Option* row, const ZQ_value& value);
    ZQ_result reportRefusal(const char* name);
    ZQ_result writeBack(const ZQ_value& answer);
    bool appendAnswer(const ZQ_value& answer);
    bool appendPiece(const char* bytes, std::size_t n);
    ZQ_result refuse(ZQ_result code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    const int flags_;
    char* const text_;
    char* const result_;
    int* const capacity_;
    ZQ_Arguments& arguments_;

    const ZQ_Option* table_ = nullptr;  // the class table searched for options
    const ZQ_Option* named_ = nullptr;  // the table of the class named in the head, if any
    ZQ_Object* object_ = nullptr;       // the current object
    int used_ = 0;                      // length of the result text
    int pieces_ = 0;
};

ZQ_result Execution::run() {
    if (flag(ZQ_RESULT_TEXT)) std::memset(result_, 0, *capacity_);

    int position = 0;
    bool ended = false;
    if (text_[0] != '%') {
        const ZQ_Class* entry = __ZQ;
        while (entry->name && !ZQ_word_equal(entry->name, text_)) ++entry;
        if (!entry->name) {
            std::printf("spcpp: command '%s' not found\n", text_);
            return ZQ_ERROR_COMMAND_NOT_FOUND;
        }
        named_ = table_ = entry->table;
        position = wordLength(text_);
        if (text_[position] == 0)
            ended = true;
        else
            ++position;
    }
    // A head that begins with '%' names no class and is read again as the object word.

    const char* pending = kNothingPending;
    for (;;) {
        // After the last word has been read, one more pass runs the pending option as a query.
        Word word{ZQ_EMPTY, position, position, true};
        bool finalPass = ended;
        if (!ended) {
            if (ZQ_result failure = readValue(position, word); failure != ZQ_OK) return failure;
            ended = word.last;
            // Any word but an option word that ends the text ends the command; an option word there
            // is still to run as a query.
            finalPass = word.last && word.value.kind != ZQ_KIND_EMPTY;
        }

        ZQ_result step = ZQ_OK;
        if (!nothingPending(pending))
            step = applyOption(pending, word);
        else if (!object_)
            step = takeObject(word);
        // A lone '-' that ends a command finds the object position filled: one command makes at most
        // one object.
        if (step != ZQ_OK) return step;
        if (finalPass) break;

        position = word.separator + 1;
        if (word.value.given()) {
            // The value was used; the next word can only be an option word.
            pending = text_ + position;
            ZQ_lex(text_, position);
            if (text_[position] == 0)
                ended = true;
            else
                ++position;
        } else {
            pending = text_ + word.start;
        }
    }

    if (flag(ZQ_RESULT_TEXT)) *capacity_ = used_;
    return ZQ_OK;
}

ZQ_result Execution::readValue(int start, Word& word) {
    const char* p = text_ + start;
    if (p[0] == '%') {
        if (p[1] == 0) {
            word = Word{ZQ_value(0, ZQ_KIND_NONE), start + 1, start + 1, true};
            return ZQ_OK;
        }
        const bool twoLetters = p[2] == ' ' || p[2] == 0;
        if (twoLetters && std::strchr("ifos", p[1])) {
            ZQ_value value;
            bool taken = false;
            if (p[1] == 'i') {
                int32_t i = 0;
                taken = arguments_.nextInt(i);
                value = ZQ_value::ofInt(i);
            } else if (p[1] == 'f') {
                double d = 0;
                taken = arguments_.nextDouble(d);
                value = ZQ_value::ofFloat(static_cast<float>(d));
            } else {
                const void* pointer = nullptr;
                taken = arguments_.nextPointer(pointer);
                value = p[1] == 'o' ? ZQ_value::ofObject(pointer)
                                    : ZQ_value::ofText(static_cast<const char*>(pointer));
            }
            if (!taken) return refuse(ZQ_ERROR_PARAM_REQUIRED, "no argument left for '%%%c'", p[1]);
            word = Word{value, start, start + 2, p[2] == 0, true};
            return ZQ_OK;
        }
        // Any other '%' form: the '%' and the character after it are skipped, and the rest up to the
        // next space is read for its payload only. As a pending word that rest is the option, so
        // "% -l" stands for "-l".
        int position = start + 2;
        ZQ_value value = ZQ_lex(text_, position);
        value.kind = ZQ_KIND_NONE;
        word = Word{value, start + 2, position, text_[position] == 0};
        return ZQ_OK;
    }
    int position = start;
    ZQ_value value = ZQ_lex(text_, position);
    if (value.kind == ZQ_KIND_TEXT && p[0] == '-') value.kind = ZQ_KIND_EMPTY;  // an option word
    word = Word{value, start, position, text_[position] == 0};
    return ZQ_OK;
}

ZQ_result Execution::applyOption(const char* pending, const Word& word) {
    // From outside, a word in an option's place must be one, not have its first character dropped.
    if (flag(ZQ_CHECK_HANDLES) && pending[0] != '-')
        return refuse(ZQ_ERROR_COMMAND_NOT_PARAM, "'%.*s' is not an option: options begin with '-'",
                      wordLength(pending), pending);
    // The option's name is the pending word without its dash (an empty rest of a '%' form has none).
    const char* name = pending[0] ? pending + 1 : pending;
    const ZQ_Option* row = ZQ_find_option(table_, name);
    if (!row) {
        std::printf("spcpp: %s\n", text_);
        std::printf("spcpp: param '%s' not found\n", name);
        return ZQ_ERROR_COMMAND_NOT_PARAM;
    }
    if (flag(ZQ_CHECK_HANDLES) && !ZQ_live_find(object_))
        return refuse(ZQ_ERROR_COMMAND_NOT_FOUND, "object '0x%" PRIXPTR "' was deleted",
                      reinterpret_cast<std::uintptr_t>(object_));

    if (word.value.given()) {
        if (flag(ZQ_CHECK_HANDLES)) {
            if (ZQ_result refused = checkOptionValue(row, name, word.value); refused != ZQ_OK) return refused;
            // A text that the object keeps would otherwise run on to the end of the line, and live only
            // as long as the console keeps the line: the object gets its own copy of the word.
            if (row->refersTo == ZQ_TEXT_REFERENCE && word.value.kind == ZQ_KIND_TEXT && !word.placeholder)
                return giveKeptText(row, word);
        }
        // The value's text is terminated in place for the call only. A value that ends the command is
        // terminated already, and the text is left unwritten: commands such as a parameter's reactions
        // may run on several threads at once.
        const char saved = text_[word.separator];
        if (saved) text_[word.separator] = 0;
        callHandler(row, word.value);
        if (saved) text_[word.separator] = saved;
        return reportRefusal(name);
    }

    const ZQ_value answer = callHandler(row, ZQ_EMPTY);
    if (ZQ_result refused = reportRefusal(name); refused != ZQ_OK) return refused;
    if (flag(ZQ_RESULT_TEXT) && !appendAnswer(answer)) return ZQ_ERROR_COMMAND_NOT_SPACE;
    if (flag(ZQ_WRITE_BACK) && answer.given() && word.value.kind != ZQ_KIND_NONE) return writeBack(answer);
    return ZQ_OK;
}

ZQ_result Execution::takeObject(const Word& word) {
    const ZQ_value& value = word.value;
    if (value.kind != ZQ_KIND_INT && value.kind != ZQ_KIND_FLOAT && value.kind != ZQ_KIND_OBJECT)
        return createObject(word);

    auto* target = reinterpret_cast<ZQ_Object*>(value.payload);
    const bool checked = flag(ZQ_CHECK_HANDLES);
    if (!target || (checked && (value.kind != ZQ_KIND_OBJECT || !ZQ_live_find(target))))
        return refuse(ZQ_ERROR_COMMAND_NOT_FOUND, "object '0x%" PRIXPTR "' not found", value.payload);
    if (checked && named_ && !ZQ_table_derives(target->classTable, named_))
        return refuse(ZQ_ERROR_COMMAND_NOT_FOUND, "object '0x%" PRIXPTR "' is not a %s", value.payload,
                      ZQ_class_name(named_));
    object_ = target;
    if (!table_) table_ = object_->classTable;
    return ZQ_OK;
}

ZQ_result Execution::createObject(const Word& word) {
    if (!table_) return refuse(ZQ_ERROR_COMMAND_NOT_FOUND, "no class named to create");
    const ZQ_Creator creator = table_[0].creator;
    if (!creator)
        return refuse(ZQ_ERROR_COMMAND_NOT_FOUND, "class '%s' cannot be created", ZQ_class_name(table_));

    ZQ_specialobject = word.value.kind == ZQ_KIND_TEXT ? word.value.asText() : nullptr;
    ZQ_Object* made = creator();
    const bool wantsHandle = flag(ZQ_WRITE_BACK) && word.value.kind != ZQ_KIND_NONE;
    if (!made) {
        if (wantsHandle) writeBack(ZQ_value::ofObject(nullptr));
        return refuse(ZQ_ERROR_COMMAND_NOT_FOUND, "class '%s' made no object", ZQ_class_name(table_));
    }
    made->classTable = table_;
    made->command = text_;
    ZQ_live_add(made);
    object_ = made;

    const ZQ_value handle = ZQ_value::ofObject(made);
    if (flag(ZQ_RESULT_TEXT) && !appendAnswer(handle)) return ZQ_ERROR_COMMAND_NOT_SPACE;
    return wantsHandle ? writeBack(handle) : ZQ_OK;
}

ZQ_result Execution::checkOptionValue(const ZQ_Option* row, const char* name, const ZQ_value& value) {
    const ZQ_Option* wanted = row->refersTo;
    if (!wanted) return ZQ_OK;
    const int n = wordLength(name);
    if (wanted == ZQ_TEXT_REFERENCE) {
        if (value.kind == ZQ_KIND_TEXT) return ZQ_OK;
        return refuse(ZQ_ERROR_COMMAND_NOT_PARAM, "param '%.*s' takes a text", n, name);
    }
    if (wanted == ZQ_CODE_REFERENCE)
        return refuse(ZQ_ERROR_COMMAND_NOT_PARAM, "param '%.*s' is set by program code only", n, name);
    if (value.kind != ZQ_KIND_OBJECT)
        return refuse(ZQ_ERROR_COMMAND_NOT_PARAM, "param '%.*s' takes an object", n, name);
    if (value.payload == 0) return ZQ_OK;  // clears the reference
    ZQ_Object* target = ZQ_live_find(value.asObject());
    if (!target)
        return refuse(ZQ_ERROR_COMMAND_NOT_FOUND, "object '0x%" PRIXPTR "' not found", value.payload);
    if (!ZQ_table_derives(target->classTable, wanted))
        return refuse(ZQ_ERROR_COMMAND_NOT_FOUND, "object '0x%" PRIXPTR "' is not a %s", value.payload,
                      ZQ_class_name(wanted));
    return ZQ_OK;
}

ZQ_result Execution::giveKeptText(const ZQ_Option* row, const Word& word) {
    const char* text = word.value.asText();
    const char* kept = object_->keepText(text, text_ + word.separator - text);
    if (!kept)
        return refuse(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, "no memory to keep '%.*s'", wordLength(text), text);
    ZQ_value value = word.value;
    value.payload = reinterpret_cast<std::uintptr_t>(kept);
    callHandler(row, value);
    return reportRefusal(row->name);
}

ZQ_value Execution::callHandler(const ZQ_Option* row, const ZQ_value& value) {
    ZQ_result code;
    const char* reason;
    ZQ_take_option_refusal(code, reason);  // one left by a handler called outside a command
    return row->handler(object_, value);
}

ZQ_result Execution::reportRefusal(const char* name) {
    ZQ_result code;
    const char* reason;
    if (!ZQ_take_option_refusal(code, reason)) return ZQ_OK;
    return refuse(code, "param '%.*s': %s", wordLength(name), name, reason);
}

ZQ_result Execution::writeBack(const ZQ_value& answer) {
    const void* target = nullptr;
    if (!arguments_.nextPointer(target))
        return refuse(ZQ_ERROR_PARAM_REQUIRED, "no argument left for an answer");
    if (!target) return ZQ_OK;
    void* slot = const_cast<void*>(target);
    // Store exactly the width of the caller's variable of that kind.
    switch (answer.kind) {
        case ZQ_KIND_TEXT:
        case ZQ_KIND_OBJECT: *static_cast<std::uintptr_t*>(slot) = answer.payload; break;
        default: *static_cast<uint32_t*>(slot) = static_cast<uint32_t>(answer.payload); break;
    }
    return ZQ_OK;
}

bool Execution::appendAnswer(const ZQ_value& answer) {
    // Wide enough for every float in fixed notation: 39 integer digits, a sign, a point and six more.
    char piece[64];
    switch (answer.kind) {
        case ZQ_KIND_INT: {
            const auto end = std::to_chars(piece, piece + sizeof piece, answer.asInt()).ptr;
            return appendPiece(piece, end - piece);
        }
        case ZQ_KIND_FLOAT: {
            // Six decimals as "%f" writes them, whatever locale a host has set.
            const auto end = std::to_chars(piece, piece + sizeof piece, static_cast<double>(answer.asFloat()),
                                           std::chars_format::fixed, 6)
                                 .ptr;
            return appendPiece(piece, end - piece);
        }
        case ZQ_KIND_TEXT: {
            const char* text = answer.asText();
            return appendPiece(text ? text : "", text ? std::strlen(text) : 0);
        }
        case ZQ_KIND_OBJECT: {
            if (answer.length == -1) {
                const int n = std::snprintf(piece, sizeof piece, "0x%" PRIXPTR, answer.payload);
                return appendPiece(piece, n);
            }
            // A block of raw bytes.
            const std::size_t n = answer.length > 0 && answer.payload ? answer.length : 0;
            return appendPiece(static_cast<const char*>(answer.asObject()), n);
        }
        default: return true;
    }
}

bool Execution::appendPiece(const char* bytes, std::size_t n) {
    const std::size_t separator = pieces_ ? 1 : 0;
    // The text and its terminating zero stay within the buffer.
    if (used_ + separator + n >= static_cast<std::size_t>(*capacity_)) return false;
    if (separator) result_[used_++] = ' ';
    std::memcpy(result_ + used_, bytes, n);
    used_ += static_cast<int>(n);
    ++pieces_;
    return true;
}

ZQ_result Execution::refuse(ZQ_result code, const char* format, ...) {
    std::printf("spcpp: %s\nspcpp: ", text_);
    va_list list;
    va_start(list, format);
    std::vprintf(format, list);
    va_end(list);
    std::printf("\n");
    return code;
}

}  // namespace

ZQ_result ZQ_execute(int flags, char* text, char* result, int* capacity, ZQ_Arguments& arguments) {
    if (!text) return ZQ_ERROR_COMMAND_NOT_FOUND;
    if ((flags & ZQ_RESULT_TEXT) && (!result || !capacity || *capacity <= 0))
        return ZQ_ERROR_COMMAND_NOT_SPACE;
    return Execution(flags, text, result, capacity, arguments).run();
}

ZQ_result ZQ_command(char* format, ...) {
    std::va_list list;
    va_start(list, format);
    ZQ_VaArguments arguments(&list);
    const ZQ_result code = ZQ_execute(ZQ_WRITE_BACK, format, nullptr, nullptr, arguments);
    va_end(list);
    return code;
}
