// The user interface's entry: the descriptor hosts find through lv2ui_descriptor, and the features it
// takes from them (the parent window, the size request) and offers (the idle call).
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "qorv/lv2ui/EditorUi.h"

namespace {

constexpr const char* kUiUri = "https://qorv.example/plugins/highpass#ui";

// What a host hands instantiate: the function that writes a port and its own first argument.
struct HostPorts {
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
};

// Each instance owns its editor and the host's writer it reports to.
struct Instance {
    HostPorts host;
    qorv::lv2ui::EditorUi editor;

    explicit Instance(const HostPorts& ports) : host(ports), editor(&writeControl, &host) {}

    // Control ports take one float in the default protocol (0).
    static void writeControl(void* context, uint32_t port, float value) {
        const auto* ports = static_cast<const HostPorts*>(context);
        ports->write(ports->controller, port, sizeof value, 0, &value);
    }
};

const void* featureData(const LV2_Feature* const* features, const char* uri) {
    for (; features && *features; ++features)
        if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
    return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    // The parent is an X11 Window id carried in the pointer; without one there is nowhere to show.
    const auto parent = reinterpret_cast<std::uintptr_t>(featureData(features, LV2_UI__parent));
    if (!write || !widget || parent == 0) return nullptr;
    auto* instance = new (std::nothrow) Instance({write, controller});
    if (!instance) return nullptr;
    if (!instance->editor.open(static_cast<unsigned long>(parent))) {
        delete instance;
        return nullptr;
    }
    // The editor has one size; a host that can be asked to take it is told.
    if (const auto* resize = static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize)))
        resize->ui_resize(resize->handle, instance->editor.width(), instance->editor.height());
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(instance->editor.window()));
    return instance;
}

void cleanup(LV2UI_Handle handle) { delete static_cast<Instance*>(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    // Only control values (format 0, one float) mean anything here.
    if (format != 0 || size != sizeof(float) || !buffer) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    static_cast<Instance*>(handle)->editor.portChanged(port, value);
}

int idle(LV2UI_Handle handle) {
    static_cast<Instance*>(handle)->editor.idle();
    return 0;
}

const LV2UI_Idle_Interface kIdle{&idle};

const void* extensionData(const char* uri) {
    return uri && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdle : nullptr;
}

const LV2UI_Descriptor kDescriptor{kUiUri, &instantiate, &cleanup, &portEvent, &extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
