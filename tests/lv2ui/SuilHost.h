// A small LV2 host of our own for the user interface: it finds the interface through the plug-in's URI
// with lilv, as hosts do, and instantiates it through suil into an X11 window it made, with the
// parent, resize and idle features. Every port write the interface makes is recorded.
#pragma once

#include <lilv/lilv.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lv2uitest {

constexpr const char* kPluginUri = "https://qorv.example/plugins/highpass";
constexpr const char* kUiUri = "https://qorv.example/plugins/highpass#ui";

// One port write as the interface made it.
struct Write {
    uint32_t port;
    uint32_t size;
    uint32_t protocol;
    float value;
};

// What the host knows of the interface: where its binary is and of which type it is.
struct UiLocation {
    std::string binary, bundle, type;
    std::string problem;  // empty when found
};

// Looks the interface up through the plug-in in the bundle at `bundlePath` (with its trailing '/').
inline UiLocation findUi(const char* bundlePath) {
    UiLocation found;
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, bundlePath);
    lilv_world_load_bundle(world, bundle);
    LilvNode* pluginUri = lilv_new_uri(world, kPluginUri);
    LilvNode* uiUri = lilv_new_uri(world, kUiUri);
    LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), pluginUri);
    LilvUIs* uis = plugin ? lilv_plugin_get_uis(plugin) : nullptr;
    const LilvUI* ui = uis ? lilv_uis_get_by_uri(uis, uiUri) : nullptr;
    const LilvNode* type = nullptr;
    if (!plugin) {
        found.problem = "no plug-in by that URI";
    } else if (!ui) {
        found.problem = "the plug-in names no such interface";
    } else if (!lilv_ui_is_supported(ui, suil_ui_supported, x11, &type) || !type) {
        found.problem = "suil cannot show the interface in an X11 window";
    } else {
        char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        char* where = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
        found.binary = binary;
        found.bundle = where;
        found.type = lilv_node_as_uri(type);
        lilv_free(binary);
        lilv_free(where);
    }
    if (uis) lilv_uis_free(uis);
    lilv_node_free(x11);
    lilv_node_free(uiUri);
    lilv_node_free(pluginUri);
    lilv_node_free(bundle);
    lilv_world_free(world);
    return found;
}

// One interface instance in the X11 window `parent`, freed as a host frees it.
class UiInstance {
public:
    UiInstance(const UiLocation& where, unsigned long parent) {
        host_ = suil_host_new(&UiInstance::recordWrite, nullptr, nullptr, nullptr);
        parentFeature_ = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))};
        resize_ = {this, &UiInstance::recordResize};
        resizeFeature_ = {LV2_UI__resize, &resize_};
        idleFeature_ = {LV2_UI__idleInterface, nullptr};
        const LV2_Feature* features[] = {&parentFeature_, &resizeFeature_, &idleFeature_, nullptr};
        instance_ = suil_instance_new(host_, this, LV2_UI__X11UI, kPluginUri, kUiUri, where.type.c_str(),
                                      where.bundle.c_str(), where.binary.c_str(), features);
        if (instance_)
            idle_ = static_cast<const LV2UI_Idle_Interface*>(
                suil_instance_extension_data(instance_, LV2_UI__idleInterface));
    }
    UiInstance(const UiInstance&) = delete;
    UiInstance& operator=(const UiInstance&) = delete;
    ~UiInstance() {
        if (instance_) suil_instance_free(instance_);
        suil_host_free(host_);
    }

    bool made() const { return instance_ != nullptr; }
    bool idles() const { return idle_ != nullptr; }
    // The interface's own window, which suil hands on as the widget.
    unsigned long window() const {
        return instance_ ? static_cast<unsigned long>(
                               reinterpret_cast<uintptr_t>(suil_instance_get_widget(instance_)))
                         : 0;
    }

    // A control port's new value, as the host tells it.
    void portEvent(uint32_t port, float value) {
        suil_instance_port_event(instance_, port, sizeof value, 0, &value);
    }
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        suil_instance_port_event(instance_, port, size, format, buffer);
    }
    // One turn of the host's idle loop; answers what the interface's idle answered.
    int idle() { return idle_ ? idle_->idle(suil_instance_get_handle(instance_)) : -1; }

    std::vector<Write> writes;
    int resizeWidth = 0, resizeHeight = 0;

private:
    static void recordWrite(SuilController controller, uint32_t port, uint32_t size, uint32_t protocol,
                            const void* buffer) {
        Write w{port, size, protocol, 0.0f};
        if (size == sizeof(float)) std::memcpy(&w.value, buffer, sizeof(float));
        static_cast<UiInstance*>(controller)->writes.push_back(w);
    }
    static int recordResize(LV2UI_Feature_Handle handle, int width, int height) {
        auto* self = static_cast<UiInstance*>(handle);
        self->resizeWidth = width;
        self->resizeHeight = height;
        return 0;
    }

    SuilHost* host_ = nullptr;
    SuilInstance* instance_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    LV2_Feature parentFeature_{}, resizeFeature_{}, idleFeature_{};
    LV2UI_Resize resize_{};
};

}  // namespace lv2uitest
