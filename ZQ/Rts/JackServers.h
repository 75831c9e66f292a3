// Which JACK servers a client of this user can reach, and the names their drivers show. Only the JACK
// back end includes this header.
#pragma once

#include <string>
#include <vector>

namespace zq_jack {

struct Library;

// The server that clients reach when they name none: JACK_DEFAULT_SERVER, else "default".
std::string defaultServer();

// The servers whose sockets answer, and the default server when a client opened on it with
// JackNoStartServer (and closed again) says it runs: the default one first, the others in name
// order. Each name is whole, as the server was started with it.
std::vector<std::string> runningServers(const Library& jack);

// Whether a client can be opened on `server` without starting one.
bool serverAnswers(const Library& jack, const std::string& server);

// The display name of each server's driver, in the same order: "JACK" for the default server,
// "JACK (NAME)" for another. A name too long for a driver's 63 characters keeps its start and end
// around "..."; names that would still be alike end in "... #2", "... #3" and so on instead, so no two
// drivers show the same name.
std::vector<std::string> displayNames(const std::vector<std::string>& servers, const std::string& first);

}  // namespace zq_jack
