// velmaris_controller_sim: the simulated controller as a program, for trying the kit's programs
// without a robot. Listens on 127.0.0.1 only, prints the port it listens on as the first line of
// its output, and runs until SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <boost/system/system_error.hpp>

#include "sim/controller_sim.h"
#include "sim/program_robot.h"

namespace {

void print_usage(std::ostream& out) {
    out << "usage: velmaris_controller_sim [--port N]\n"
           "  Serves the line protocol on 127.0.0.1:N (default 1445; 0 picks a free port)\n"
           "  and prints the port. Stop it with Ctrl-C.\n";
}

bool parse_port(const std::string& text, unsigned short& port) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value > 65535) {
        return false;
    }
    port = static_cast<unsigned short>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned short port = 1445;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::string value;
        if (argument == "-h" || argument == "--help") {
            print_usage(std::cout);
            return 0;
        }
        if (argument == "--port" && i + 1 < argc) {
            value = argv[++i];
        } else if (argument.rfind("--port=", 0) == 0) {
            value = argument.substr(7);
        } else {
            print_usage(std::cerr);
            return 2;
        }
        if (!parse_port(value, port)) {
            std::cerr << "velmaris_controller_sim: not a port: " << value << "\n";
            return 2;
        }
    }

    // Block the stop signals before the I/O thread starts so that only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    vexa::test::sim::ControllerSim sim;
    vexa::test::sim::furnish_program_robot(sim.state());
    try {
        port = sim.start(port);
    } catch (const boost::system::system_error& error) {
        std::cerr << "velmaris_controller_sim: cannot listen on 127.0.0.1:" << port << ": "
                  << error.what() << "\n";
        return 1;
    }
    std::cout << port << std::endl;
    std::cerr << "velmaris_controller_sim: listening on 127.0.0.1:" << port << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    sim.stop();
    return 0;
}
