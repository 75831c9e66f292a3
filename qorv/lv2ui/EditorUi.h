// The product's editor as an LV2 user interface: an application of its own, whose frame window goes
// into the host's window, meeting the sound side through the control ports alone, so that the host may
// run it in another process. What the user changes reaches the host at its next idle call, on the
// host's thread; a value the host sends moves the controls and is never sent back.
#pragma once

#include <atomic>
#include <cstdint>

#include "ZQ/Win/X11.h"
#include "qorv/app/Application.h"

namespace qorv::lv2ui {

// The sound side's control ports, by index: the switch (0 or 1) and the cutoff in Hz.
constexpr uint32_t kStatePort = 3;
constexpr uint32_t kCutoffPort = 4;

class EditorUi {
public:
    // Hands the host a control port's new value.
    using Write = void (*)(void* host, uint32_t port, float value);

    EditorUi(Write write, void* host);
    EditorUi(const EditorUi&) = delete;
    EditorUi& operator=(const EditorUi&) = delete;
    // Stops the window's thread before the widgets it paints go.
    ~EditorUi();

    // Puts the editor into the X11 window `parent`; false when it cannot be shown there.
    bool open(unsigned long parent);
    // The editor's own X11 window inside the parent, or 0.
    unsigned long window() const { return frame_.handle; }
    int32_t width() const { return application_.width; }
    int32_t height() const { return application_.height; }

    // The host's value of `port`: the knob moves to the position whose cutoff comes closest to a
    // cutoff in Hz, the button follows the switch. Other ports and values that are no number are
    // ignored.
    void portChanged(uint32_t port, float value);
    // Reports what the user changed since the last call.
    void idle();

private:
    // The application made and initialised before the frame window takes its size. Its reactions
    // leave the values they acted on here, from whichever thread ran them, for idle to read.
    struct Product : ZQ_Application {
        std::atomic<float> position{0.0f};  // knob units
        std::atomic<int32_t> on{0};

        Product() { init(); }
        ~Product() { exit(); }
        void parameterApplied(const Param& param, float value) override;
    };

    // The knob position and the switch as the host last heard of them, from either side.
    struct Reported {
        float position;
        int32_t on;
    };

    Product application_;
    ZQ_Win_X11 frame_;
    const Write write_;
    void* const host_;
    Reported reported_;
};

}  // namespace qorv::lv2ui
