#include "ZQ/Rts/JackServers.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ZQ/Rts/JackLibrary.h"
#include "ZQ/Rts/Rts.h"

namespace zq_jack {

namespace {

// jackd2 keeps its sockets here; PipeWire's JACK makes none, so its server is found by a client only.
constexpr const char* kSocketFolder = "/dev/shm";

// A socket left behind by a server that was killed refuses connections; a live one accepts.
bool socketAnswers(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool answers = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return answers;
}

// The server of a socket named jack_<server>_<uid>_<n>, when <uid> is ours; empty otherwise.
// Server names may hold underscores, so the two numbers are taken from the end.
std::string serverOfSocket(const std::string& name) {
    if (name.rfind("jack_", 0) != 0) return {};
    const std::size_t last = name.rfind('_');
    if (last == std::string::npos || last + 1 == name.size() || last <= 5) return {};
    const std::size_t uidStart = name.rfind('_', last - 1);
    if (uidStart == std::string::npos || uidStart < 5) return {};
    const auto digits = [&](std::size_t from, std::size_t to) {
        return to > from && std::all_of(name.begin() + from, name.begin() + to,
                                        [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(last + 1, name.size()) || !digits(uidStart + 1, last)) return {};
    if (std::strtoul(name.c_str() + uidStart + 1, nullptr, 10) != getuid()) return {};
    return name.substr(5, uidStart - 5);
}

std::vector<std::string> serversWithSockets() {
    std::vector<std::string> servers;
    DIR* folder = opendir(kSocketFolder);
    if (folder == nullptr) return servers;
    while (const dirent* entry = readdir(folder)) {
        const std::string server = serverOfSocket(entry->d_name);
        if (server.empty() || std::find(servers.begin(), servers.end(), server) != servers.end()) continue;
        const std::string path = std::string(kSocketFolder) + "/" + entry->d_name;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || !socketAnswers(path)) continue;
        servers.push_back(server);
    }
    closedir(folder);
    return servers;
}

// A cut at `at` that splits no UTF-8 character: moved back to the start of the one it falls in.
std::size_t characterStart(const std::string& text, std::size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

std::string defaultServer() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name != nullptr && name[0] != '\0' ? name : "default";
}

bool serverAnswers(const Library& jack, const std::string& server) {
    jack_status_t status{};
    jack_client_t* client = jack.client_open(
        "zqprobe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status, server.c_str());
    if (client == nullptr) return false;
    jack.client_close(client);
    return true;
}

std::vector<std::string> runningServers(const Library& jack) {
    std::vector<std::string> servers = serversWithSockets();
    const std::string first = defaultServer();
    if (std::find(servers.begin(), servers.end(), first) == servers.end() && serverAnswers(jack, first))
        servers.push_back(first);
    std::sort(servers.begin(), servers.end(), [&](const std::string& a, const std::string& b) {
        if ((a == first) != (b == first)) return a == first;
        return a < b;
    });
    return servers;
}

std::vector<std::string> displayNames(const std::vector<std::string>& servers, const std::string& first) {
    constexpr std::size_t kLongest = ZQ_Rts::kNameSize - 1;
    constexpr std::size_t kFrame = sizeof "JACK ()" - 1;
    constexpr std::size_t kRoom = kLongest - kFrame;  // for the server's name
    constexpr std::size_t kTail = 12;                 // of a shortened name, where names often differ
    std::vector<std::string> names;
    for (const std::string& server : servers) {
        if (server == first) {
            names.push_back("JACK");
            continue;
        }
        const auto taken = [&](const std::string& name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        std::string shown = server;
        if (server.size() > kRoom) {
            std::size_t tailStart = server.size() - kTail;
            while (tailStart < server.size() &&
                   (static_cast<unsigned char>(server[tailStart]) & 0xC0) == 0x80)
                ++tailStart;
            shown = server.substr(0, characterStart(server, kRoom - 3 - kTail)) + "..." +
                    server.substr(tailStart);
        }
        // Names alike in what is shown (or a server named like a shortened one) are numbered instead.
        for (int number = 2; taken("JACK (" + shown + ")"); ++number) {
            const std::string mark = "... #" + std::to_string(number);
            shown =
                server.substr(0, characterStart(server, std::min(server.size(), kRoom - mark.size()))) + mark;
        }
        const std::string name = "JACK (" + shown + ")";
        names.push_back(name);
    }
    return names;
}

}  // namespace zq_jack
