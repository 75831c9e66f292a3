// Levels of single frequencies in a signal, for showing what the filter did.
#pragma once

#include <cstddef>
#include <vector>

namespace qorv::host {

// The peak amplitude of the sinusoid at `frequency` in `samples` (Goertzel). Exact for a frequency
// with a whole number of cycles in the window; others leak into neighbouring frequencies.
double toneAmplitude(const float* samples, size_t count, double frequency, double rate);

// The amplitude of one sinusoid with the power of all the given ones together.
double tonesAmplitude(const float* samples, size_t count, const std::vector<double>& frequencies,
                      double rate);

// Decibels relative to a full-scale sine (amplitude 1.0 is 0 dBFS).
double toDbfs(double amplitude);

}  // namespace qorv::host
