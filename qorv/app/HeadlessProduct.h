// The whole product without a host or a display, in one line: `qorv::HeadlessProduct product(48000);`
// builds the application, clocks its effects at that rate as the plug-in's wrapper does, and runs
// blocks of fixed-point samples through its pipe; its editor opens on a frame window of its own that
// paints into a picture when asked. The preview, the benchmarks and the product's tests use it, so
// that what the product holds is written only in the application.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ZQ/Pic/Pic.h"
#include "qorv/app/Application.h"

class ZQ_Buffer;
class ZQ_Effect;
class ZQ_Soundpipe;
class ZQ_Wid_Knob;

namespace qorv {

class HeadlessProduct {
public:
    // A rate of 0 leaves the effects unclocked, as a plug-in is before its host names a rate.
    explicit HeadlessProduct(int32_t sampleRate = 0);
    HeadlessProduct(const HeadlessProduct&) = delete;
    HeadlessProduct& operator=(const HeadlessProduct&) = delete;
    // Closes the editor if it is open, then lets the application delete what it made.
    ~HeadlessProduct();

    ZQ_Application application;

    // True when the pipe and its buffers were built.
    bool ready() const;
    ZQ_Soundpipe* pipe() const;
    ZQ_Buffer* input() const;
    ZQ_Buffer* output() const;
    ZQ_Effect* filter() const;
    ZQ_Wid_Knob* knob() const;

    // The host's road into the parameters: the payload stored, then the notification with the datum
    // of the bound control.
    void setState(bool on);
    void setKnob(float units);

    // One pipe run over `n` samples (at most the application's block) copied into the input buffer;
    // answers the output buffer's samples.
    const int32_t* runPiece(const int32_t* samples, int32_t n);
    // A host block of any length, cut into pieces as the wrapper cuts it.
    void run(const int32_t* in, int32_t* out, std::size_t frames);

    // The editor's frame window with every widget attached; made on first use.
    ZQ_Win& openEditor();
    // The whole editor as the window composes it, into `target` (made the editor's size).
    bool paintEditor(ZQ_Pic<ZQ_Pix_A32>& target);

private:
    std::unique_ptr<ZQ_Win> window_;
};

}  // namespace qorv
