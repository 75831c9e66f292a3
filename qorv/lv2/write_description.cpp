// Writes the plug-in's description (qorv.ttl) at build time, from the same ports and knob law that the
// sound binary uses, so that the cutoff's default is exactly the cutoff of the knob's start position.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

#include "qorv/Version.h"
#include "qorv/app/Application.h"
#include "qorv/app/CutoffLaw.h"
#include "qorv/app/Product.h"
#include "qorv/lv2/Ports.h"

namespace {

// The shortest decimal that reads back as the same float.
std::string decimal(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string written(text, end);
    // A decimal point keeps the literal a decimal rather than an integer.
    if (written.find_first_of(".e") == std::string::npos) written += ".0";
    return written;
}

std::string description() {
    using namespace qorv::lv2;
    std::string t;
    t += "@prefix doap: <http://usefulinc.com/ns/doap#> .\n";
    t += "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n";
    t += "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n";
    t += "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n";
    t += "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n";
    t += "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n";
    t += "<" + std::string(kPluginUri) + ">\n";
    // A project too, which the maintainer belongs to.
    t += "\ta lv2:Plugin ,\n\t\tlv2:HighpassPlugin ,\n\t\tdoap:Project ;\n";
    t += "\tdoap:name \"" + std::string(ZQ_Application::kEffectName) + "\" ;\n";
    t += "\tdoap:maintainer [\n";
    t += "\t\tfoaf:name \"" + std::string(qorv::kMakerAddress) + "\" ;\n";
    t += "\t\tfoaf:homepage <" + std::string(qorv::kMakerAddress) + ">\n";
    t += "\t] ;\n";
    t += "\tlv2:minorVersion " + std::to_string(qorv::kLv2MinorVersion) + " ;\n";
    t += "\tlv2:microVersion " + std::to_string(qorv::kLv2MicroVersion) + " ;\n";
    t += "\tlv2:optionalFeature lv2:hardRTCapable ;\n";
    t += "\tui:ui <" + std::string(kUiUri) + "> ;\n";
    t += "\tlv2:port [\n";
    t += "\t\ta lv2:AudioPort ,\n\t\t\tlv2:InputPort ;\n";
    t += "\t\tlv2:index " + std::to_string(kIn) + " ;\n\t\tlv2:symbol \"in\" ;\n\t\tlv2:name \"Input\"\n";
    t += "\t] , [\n";
    t += "\t\ta lv2:AudioPort ,\n\t\t\tlv2:OutputPort ;\n";
    t += "\t\tlv2:index " + std::to_string(kOut1) +
         " ;\n\t\tlv2:symbol \"out_1\" ;\n\t\tlv2:name \"Output 1\"\n";
    t += "\t] , [\n";
    t += "\t\ta lv2:AudioPort ,\n\t\t\tlv2:OutputPort ;\n";
    t += "\t\tlv2:index " + std::to_string(kOut2) +
         " ;\n\t\tlv2:symbol \"out_2\" ;\n\t\tlv2:name \"Output 2\"\n";
    t += "\t] , [\n";
    // The host's own bypass switch drives this port, so it switches through the product's crossfade.
    t += "\t\ta lv2:ControlPort ,\n\t\t\tlv2:InputPort ;\n";
    t += "\t\tlv2:index " + std::to_string(kState) +
         " ;\n\t\tlv2:symbol \"state\" ;\n\t\tlv2:name \"Filter\" ;\n";
    t += "\t\tlv2:designation lv2:enabled ;\n\t\tlv2:portProperty lv2:toggled ;\n";
    t += "\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1\n";
    t += "\t] , [\n";
    t += "\t\ta lv2:ControlPort ,\n\t\t\tlv2:InputPort ;\n";
    t += "\t\tlv2:index " + std::to_string(kCutoff) +
         " ;\n\t\tlv2:symbol \"cutoff\" ;\n\t\tlv2:name \"Cutoff frequency\" ;\n";
    t += "\t\tunits:unit units:hz ;\n\t\tlv2:portProperty pprops:logarithmic ;\n";
    t += "\t\tlv2:default " + decimal(qorv::knobCutoff(kDefaultKnob)) + " ;\n";
    t += "\t\tlv2:minimum " + decimal(kCutoffMinimum) + " ;\n";
    t += "\t\tlv2:maximum " + decimal(kCutoffMaximum) + "\n";
    t += "\t] .\n";
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qorv_lv2_description OUT.ttl\n");
        return 2;
    }
    const std::string text = description();
    const std::string temporary = std::string(argv[1]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "qorv_lv2_description: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "qorv_lv2_description: cannot replace %s\n", argv[1]);
        return 1;
    }
    return 0;
}
