// The host's floating-point samples to the pipe's fixed point and back: full scale 1.0 is 2^30.
#pragma once

#include <cstdint>

namespace qorv::plugin {

// Above 1.0 becomes 1.0, below -1.0 becomes -1.0 and not a number 0; then times 2^30, truncated
// toward zero.
void toFixed(const float* from, int32_t* to, int32_t n);

// Times 2^-30 into `left` and, unless it is null or the same array, `right` as well.
void fromFixed(const int32_t* from, float* left, float* right, int32_t n);

// Each way of doing it, for the tests: the calls above take the fastest that the processor has.
namespace conversions {
struct Way {
    const char* name;
    void (*to)(const float*, int32_t*, int32_t);
    void (*from)(const int32_t*, float*, float*, int32_t);
};
// The ways this processor can run, the portable one first.
int available(Way* ways, int capacity);
}  // namespace conversions

}  // namespace qorv::plugin
