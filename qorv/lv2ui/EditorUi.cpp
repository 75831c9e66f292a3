#include "qorv/lv2ui/EditorUi.h"

#include <cmath>

#include "qorv/app/CutoffLaw.h"

namespace qorv::lv2ui {

EditorUi::EditorUi(Write write, void* host)
    : frame_(application_.width, application_.height),
      write_(write),
      host_(host),
      reported_{application_.position.load(), application_.on.load()} {}

EditorUi::~EditorUi() {
    // As the plug-in's editor closes: the window's thread is joined first, so the widgets are
    // detached from a window nobody paints.
    frame_.hwnd(0);
    application_.close();
}

bool EditorUi::open(unsigned long parent) {
    // As the plug-in's editor opens: the widgets are attached before the window's thread starts, so
    // it never paints while the cells change.
    application_.open(&frame_);
    if (frame_.hwnd(parent) == 0) {
        application_.close();
        return false;
    }
    frame_.repaint({0, 0, frame_.width, frame_.height});
    return true;
}

void EditorUi::portChanged(uint32_t port, float value) {
    if (std::isnan(value)) return;
    // The host's road into a parameter, as the plug-in's wrapper takes it: the payload, then the
    // notification with the datum the bound control would hand.
    ZQ_Application::Param* param = nullptr;
    if (port == kCutoffPort) {
        const float position = knobPositionFor(value);
        reported_.position = position;
        param = &application_.frequencyParam;
        param->payload = ZQ_value::ofFloat(position).payload;
    } else if (port == kStatePort) {
        reported_.on = value > 0.5f ? 1 : 0;
        param = &application_.stateParam;
        param->payload = ZQ_value::ofInt(reported_.on).payload;
    } else {
        return;
    }
    param->changed(application_.datumFor(*param));
}

void EditorUi::Product::parameterApplied(const Param& param, float value) {
    if (&param == &frequencyParam)
        position.store(value);
    else if (&param == &stateParam)
        on.store(value != 0.0f ? 1 : 0);
}

void EditorUi::idle() {
    // A drag between two calls reaches the host once, at where it has got to.
    const float position = application_.position.load();
    if (position != reported_.position) {
        reported_.position = position;
        write_(host_, kCutoffPort, knobCutoff(position));
    }
    const int32_t on = application_.on.load();
    if (on != reported_.on) {
        reported_.on = on;
        write_(host_, kStatePort, static_cast<float>(on));
    }
}

}  // namespace qorv::lv2ui
