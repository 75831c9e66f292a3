// A small LV2 host of our own on liblilv: it finds the plug-in by URI among the bundles on LV2_PATH,
// as real hosts do, and runs instances of it through the descriptor that lilv hands out.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace lv2test {

constexpr const char* kPluginUri = "https://qorv.example/plugins/highpass";

// Where hosts of this program, and the ones it starts, look for bundles: the build's, then the system's.
inline void useBuildBundle() { setenv("LV2_PATH", QORV_LV2_PATH, 1); }

// Runs `start` (which starts a host of Debian's: lv2apply, jalv) in the environment such a host needs
// to load the build's sound binary. In the sanitizer build that binary is instrumented, so the
// sanitizer's run time must come first, and the host's own leaks are not ours to judge.
template <class Start>
auto asDebianHost(Start start) {
#if defined(SANITIZER_RUNTIME)
    setenv("LD_PRELOAD", SANITIZER_RUNTIME, 1);
    const char* options = getenv("ASAN_OPTIONS");
    const std::string kept = options ? options : "";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    auto result = start();
    unsetenv("LD_PRELOAD");
    if (options)
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    return result;
#else
    return start();
#endif
}

// One world for the test program, loaded from LV2_PATH once and kept.
class World {
public:
    static World& get() {
        static World world;
        return world;
    }

    LilvWorld* world;
    const LilvPlugin* plugin = nullptr;

    LilvNode* uri(const char* text) const { return lilv_new_uri(world, text); }

    // The port with `symbol`, or null.
    const LilvPort* port(const char* symbol) const {
        LilvNode* name = lilv_new_string(world, symbol);
        const LilvPort* found = plugin ? lilv_plugin_get_port_by_symbol(plugin, name) : nullptr;
        lilv_node_free(name);
        return found;
    }

private:
    World() : world((useBuildBundle(), lilv_world_new())) {
        lilv_world_load_all(world);
        LilvNode* wanted = uri(kPluginUri);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), wanted);
        lilv_node_free(wanted);
    }
};

// One instance and the buffers its ports are connected to; the controls start at the ports' defaults.
class Instance {
public:
    static constexpr uint32_t kIn = 0, kOut1 = 1, kOut2 = 2, kState = 3, kCutoff = 4;

    explicit Instance(double rate) {
        World& world = World::get();
        if (!world.plugin) return;
        instance = lilv_plugin_instantiate(world.plugin, rate, nullptr);
        if (!instance) return;
        for (uint32_t port : {kState, kCutoff}) {
            LilvNode* value = nullptr;
            lilv_port_get_range(world.plugin, lilv_plugin_get_port_by_index(world.plugin, port), &value,
                                nullptr, nullptr);
            controls[port - kState] = value ? lilv_node_as_float(value) : 0.0f;
            lilv_node_free(value);
        }
        lilv_instance_connect_port(instance, kState, &controls[0]);
        lilv_instance_connect_port(instance, kCutoff, &controls[1]);
        lilv_instance_activate(instance);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() {
        if (!instance) return;
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }

    void setState(float value) { controls[0] = value; }
    void setCutoff(float hertz) { controls[1] = hertz; }

    // One run on buffers of the caller's: `in` may be `left` or `right` (in place), `left` may be `right`.
    void run(const float* in, float* left, float* right, uint32_t frames) {
        lilv_instance_connect_port(instance, kIn, const_cast<float*>(in));
        lilv_instance_connect_port(instance, kOut1, left);
        lilv_instance_connect_port(instance, kOut2, right);
        lilv_instance_run(instance, frames);
    }

    // One run out of place into fresh outputs.
    void process(const std::vector<float>& input, std::vector<float>& left, std::vector<float>& right) {
        left.assign(input.size(), 0.0f);
        right.assign(input.size(), 0.0f);
        run(input.data(), left.data(), right.data(), static_cast<uint32_t>(input.size()));
    }

    LilvInstance* instance = nullptr;
    float controls[2] = {};
};

}  // namespace lv2test
