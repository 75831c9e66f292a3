// What the programs that read and write sound files through libsndfile share: its reasons in our
// wording, the length that a header announces, and WAV files that may grow past 4 GiB.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

namespace qorv::host {

// libsndfile's reason for the last failure on `file` (null: of the last open), without its
// "System error : " prefix and its full stop.
std::string soundFileReason(SNDFILE* file);
// The same for the reason of an error number that a libsndfile call answered.
std::string soundFileReason(int error);

// The frames that the data chunk of a WAV or AIFF file of uncompressed samples announces; 0 when
// the file has no such chunk or its length says nothing (a writer that streamed it).
sf_count_t framesInDataChunk(SNDFILE* file, const SF_INFO& info);

// Starts a WAV of `info`'s rate, channels and sample type (its SF_FORMAT_SUBMASK part) on the
// seekable `descriptor`, left open. The sizes in a WAV header are 32 bits wide: a file that may pass
// them, at most `mostFrames` frames long (-1: not known), is begun as an RF64 and becomes a WAV when
// closed if its data fits after all. Null on failure.
SNDFILE* openLongWav(int descriptor, SF_INFO& info, int64_t mostFrames);

// Whether `frames` frames of `info`'s channels and sample type fit the sizes of a WAV header.
bool fitsWav(const SF_INFO& info, int64_t frames);

}  // namespace qorv::host
