// travuno-netproxy: the relay of TcpProxy.h from the command line, to try the station over a
// slow or failing network by hand.
//
//   travuno-netproxy --to HOST:PORT [--listen PORT] [--delay-ms N]
//
// Prints the port it listens on, then reads commands, one a line, from standard input:
//   delay N | blackhole on|off | refuse on|off | cut | count | reset | quit
// Without standard input it relays until it is ended by a signal.
#include "TcpProxy.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

int usage() {
    std::cerr << "usage: travuno-netproxy --to HOST:PORT [--listen PORT] [--delay-ms N]\n";
    return 2;
}

bool parseNumber(const std::string& text, long max, long* out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 0 || value > max)
        return false;
    *out = value;
    return true;
}

bool parseSwitch(std::istream& in, bool* on) {
    std::string word;
    in >> word;
    *on = word == "on";
    return word == "on" || word == "off";
}

void serve(netproxy::TcpProxy& proxy) {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        bool on = false;
        std::string arg;
        long number = 0;
        if (command == "quit") {
            return;
        } else if (command == "count") {
            std::cout << proxy.roundTrips() << " round trips, " << proxy.connections()
                      << " connections" << std::endl;
        } else if (command == "reset") {
            proxy.resetRoundTrips();
        } else if (command == "cut") {
            proxy.cutAll();
        } else if (command == "delay" && (in >> arg) && parseNumber(arg, 600000, &number)) {
            proxy.setDelay(std::chrono::milliseconds(number));
        } else if (command == "blackhole" && parseSwitch(in, &on)) {
            proxy.setBlackhole(on);
        } else if (command == "refuse" && parseSwitch(in, &on)) {
            proxy.setRefuse(on);
        } else if (!command.empty()) {
            std::cout << "commands: delay N | blackhole on|off | refuse on|off | cut | count | "
                         "reset | quit"
                      << std::endl;
        }
    }
    // Standard input ended: relay until a signal ends the process.
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv) {
    std::string to;
    long listenPort = 0, delayMs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--to")
            to = value;
        else if (arg == "--listen" && parseNumber(value, 65535, &listenPort)) {
        } else if (arg == "--delay-ms" && parseNumber(value, 600000, &delayMs)) {
        } else
            return usage();
    }
    const auto colon = to.rfind(':');
    long targetPort = 0;
    if (colon == std::string::npos || colon == 0 ||
        !parseNumber(to.substr(colon + 1), 65535, &targetPort))
        return usage();
    try {
        netproxy::TcpProxy proxy(to.substr(0, colon), static_cast<std::uint16_t>(targetPort),
                                 static_cast<std::uint16_t>(listenPort),
                                 std::chrono::milliseconds(delayMs));
        std::cout << "listening on 127.0.0.1:" << proxy.port() << std::endl;
        serve(proxy);
    } catch (const std::exception& e) {
        std::cerr << "travuno-netproxy: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
