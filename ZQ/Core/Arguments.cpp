/*
 * Hands out arguments one at a time from two sources: the variadic reads always report success,
 * while the counted list's reads go through take, which can refuse.
 */
#include "ZQ/Core/Arguments.h"

bool ZQ_VaArguments::nextInt(int32_t& value) {
    value = va_arg(*list_, int);
    return true;
}

bool ZQ_VaArguments::nextDouble(double& value) {
    value = va_arg(*list_, double);
    return true;
}

bool ZQ_VaArguments::nextPointer(const void*& value) {
    value = va_arg(*list_, const void*);
    return true;
}

const ZQ_ArgumentList::Argument* ZQ_ArgumentList::take(Argument::Type type) {
    // A refused request leaves next_ where it is: with an int and then a double stored, nextDouble
    // fails at first but succeeds once nextInt has run.
    if (next_ >= arguments_.size() || arguments_[next_].type != type) return nullptr;
    return &arguments_[next_++];
}

bool ZQ_ArgumentList::nextInt(int32_t& value) {
    const Argument* argument = take(Argument::INT);
    if (argument) value = argument->i;
    return argument != nullptr;
}

bool ZQ_ArgumentList::nextDouble(double& value) {
    const Argument* argument = take(Argument::DOUBLE);
    if (argument) value = argument->d;
    return argument != nullptr;
}

bool ZQ_ArgumentList::nextPointer(const void*& value) {
    const Argument* argument = take(Argument::POINTER);
    if (argument) value = argument->p;
    return argument != nullptr;
}
