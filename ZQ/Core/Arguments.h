// The argument cursor of the interpreter: placeholders and write-backs take their arguments from it
// in the order in which the interpreter meets them.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

class ZQ_API ZQ_Arguments {
public:
    virtual ~ZQ_Arguments() = default;
    // Each takes the next argument; false when none of that type is left.
    virtual bool nextInt(int32_t& value) = 0;
    virtual bool nextDouble(double& value) = 0;
    virtual bool nextPointer(const void*& value) = 0;
};

// The caller's variadic arguments, as ZQ_command passes them; they cannot be counted, so the caller
// keeps the language's contract.
class ZQ_API ZQ_VaArguments final : public ZQ_Arguments {
public:
    explicit ZQ_VaArguments(std::va_list* list) : list_(list) {}
    bool nextInt(int32_t& value) override;
    bool nextDouble(double& value) override;
    bool nextPointer(const void*& value) override;

private:
    std::va_list* list_;
};

// A counted list of tagged arguments, for callers whose commands come from outside: a placeholder
// without an argument of its type is refused rather than read from nowhere.
class ZQ_API ZQ_ArgumentList final : public ZQ_Arguments {
public:
    struct Argument {
        enum Type { INT, DOUBLE, POINTER } type;
        int32_t i = 0;
        double d = 0;
        const void* p = nullptr;
        Argument(int32_t v) : type(INT), i(v) {}
        Argument(double v) : type(DOUBLE), d(v) {}
        Argument(const void* v) : type(POINTER), p(v) {}
    };

    ZQ_ArgumentList() = default;
    ZQ_ArgumentList(std::initializer_list<Argument> arguments) : arguments_(arguments) {}
    bool nextInt(int32_t& value) override;
    bool nextDouble(double& value) override;
    bool nextPointer(const void*& value) override;
    std::size_t used() const { return next_; }

private:
    const Argument* take(Argument::Type type);
    std::vector<Argument> arguments_;
    std::size_t next_ = 0;
};
