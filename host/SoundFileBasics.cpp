/*
 * Strips libsndfile's error texts to the bare reason, works out how many frames a header
 * announces, and opens WAV output that may outgrow 32-bit sizes. Both the announced length and the
 * size limit are counted in bytes per frame: the sample width, taken from the format word's
 * subtype, times the channels. openLongWav lets fitsWav choose the container before the file is
 * begun.
 */
#include "host/SoundFileBasics.h"

#include <cstring>
#include <string_view>

namespace qorv::host {

namespace {

// "System error : No such file or directory." becomes "No such file or directory"; a text of
// nothing but stops, spaces and newlines ends up empty.
std::string withoutPrefix(std::string text) {
    constexpr std::string_view kSystem = "System error : ";
    if (text.starts_with(kSystem)) text.erase(0, kSystem.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

}  // namespace

std::string soundFileReason(SNDFILE* file) { return withoutPrefix(sf_strerror(file)); }

std::string soundFileReason(int error) { return withoutPrefix(sf_error_number(error)); }

sf_count_t framesInDataChunk(SNDFILE* file, const SF_INFO& info) {
    int sampleBytes = 0;
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW: sampleBytes = 1; break;
        case SF_FORMAT_PCM_16: sampleBytes = 2; break;
        case SF_FORMAT_PCM_24: sampleBytes = 3; break;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT: sampleBytes = 4; break;
        case SF_FORMAT_DOUBLE: sampleBytes = 8; break;
        default: return 0;  // compressed: the chunk's length says nothing exact about frames
    }
    const char* id = nullptr;
    sf_count_t prefix = 0;
    switch (info.format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX: id = "data"; break;
        case SF_FORMAT_AIFF:
            id = "SSND";
            prefix = 8;  // the offset and block size before the samples
            break;
        default: return 0;
    }
    SF_CHUNK_INFO wanted{};
    std::memcpy(wanted.id, id, 4);
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
    SF_CHUNK_INFO found{};
    if (!chunk || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR) return 0;
    // Writers that stream, not knowing the length, leave 0 or all ones there.
    if (found.datalen == 0 || found.datalen == 0xFFFFFFFFu || found.datalen < prefix) return 0;
    // 1000 data bytes of 16-bit stereo give 1000 / (2 * 2) = 250 frames, as do 1008 bytes in an
    // AIFF once the prefix is off; a partial last frame is dropped.
    return (static_cast<sf_count_t>(found.datalen) - prefix) / (sampleBytes * info.channels);
}

bool fitsWav(const SF_INFO& info, int64_t frames) {
    // Subtypes not listed below count as 4 bytes.
    int64_t sampleBytes = 4;
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: sampleBytes = 1; break;
        case SF_FORMAT_PCM_16: sampleBytes = 2; break;
        case SF_FORMAT_PCM_24: sampleBytes = 3; break;
        case SF_FORMAT_DOUBLE: sampleBytes = 8; break;
        default: break;
    }
    // Room for the header's chunks besides the data, far more than libsndfile writes.
    constexpr int64_t kHeaderRoom = 65536, kMostBytes = 0xFFFFFFFF;
    // Dividing the limit cannot overflow as multiplying `frames` could. For 16-bit stereo it
    // allows 4294901759 / 4 = 1073725439 frames; an unknown length (-1) never fits.
    return frames >= 0 && frames <= (kMostBytes - kHeaderRoom) / (sampleBytes * info.channels);
}

SNDFILE* openLongWav(int descriptor, SF_INFO& info, int64_t mostFrames) {
    const int sampleType = info.format & SF_FORMAT_SUBMASK;
    const bool wav = fitsWav(info, mostFrames);
    info.format = (wav ? SF_FORMAT_WAV : SF_FORMAT_RF64) | sampleType;
    SNDFILE* file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    // This must be set before the first samples are written.
    if (file && !wav) sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    return file;
}

}  // namespace qorv::host
