// velmaris_controller_sim: the simulated controller as a program, for trying the kit's programs
// without a robot. Listens on 127.0.0.1 only, prints the port of each front it serves as one line
// of its output (the line protocol's first), and runs until SIGINT or SIGTERM. With --rest-port
// it serves the REST interface over HTTPS with a certificate made for this run, whose authority
// it writes to the file --ca-file names; both fronts of one run answer from one robot. With
// --speed and --angular-speed its moves take their time, so that polls and cancels meet them.
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include <boost/system/system_error.hpp>

#include "sim/certificates.h"
#include "sim/controller_sim.h"
#include "sim/program_robot.h"
#include "sim/rest_sim.h"

namespace {

void print_usage(std::ostream& out) {
    out << "usage: velmaris_controller_sim [--port N] [--rest-port N --ca-file PATH]\n"
           "                               [--speed M/S] [--angular-speed RAD/S]\n"
           "  Serves the line protocol on 127.0.0.1:N (default 1445; 0 picks a free port)\n"
           "  and prints the port. With --rest-port it serves the REST interface over HTTPS\n"
           "  on 127.0.0.1:N too (only it, unless --port is given), writes the authority that\n"
           "  signed its certificate to PATH (for VEXA_HTTPS_CA_FILE) and prints that port\n"
           "  after the line protocol's. Stop it with Ctrl-C.\n"
           "  With --speed and --angular-speed, moves, turns and rotations take the time\n"
           "  their length and angle need at these speeds and can be cancelled on the way;\n"
           "  without them (or with 0) they take no time.\n";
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

bool parse_speed(const std::string& text, double& speed) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0.0) {
        return false;
    }
    speed = value;
    return true;
}

// The value of `--name VALUE` or `--name=VALUE` at argv[i]; advances i past a separate value.
std::optional<std::string> option_value(const std::string& name, int argc, char** argv, int& i) {
    const std::string argument = argv[i];
    if (argument == name && i + 1 < argc) {
        return std::string(argv[++i]);
    }
    if (argument.rfind(name + "=", 0) == 0) {
        return argument.substr(name.size() + 1);
    }
    return std::nullopt;
}

// A folder of its own for the run's certificate and keys, removed when the program ends.
class CertificateFolder {
public:
    CertificateFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmaris_sim_XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "cannot make a folder");
        }
        path_ = pattern;
    }
    ~CertificateFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    CertificateFolder(const CertificateFolder&) = delete;
    CertificateFolder& operator=(const CertificateFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<unsigned short> port;
    std::optional<unsigned short> restPort;
    std::string caFile;
    double metresPerSecond = 0.0;
    double radiansPerSecond = 0.0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            print_usage(std::cout);
            return 0;
        }
        std::optional<unsigned short>* target = nullptr;
        double* speed = nullptr;
        std::optional<std::string> value;
        if ((value = option_value("--port", argc, argv, i))) {
            target = &port;
        } else if ((value = option_value("--rest-port", argc, argv, i))) {
            target = &restPort;
        } else if ((value = option_value("--ca-file", argc, argv, i))) {
            caFile = *value;
            continue;
        } else if ((value = option_value("--speed", argc, argv, i))) {
            speed = &metresPerSecond;
        } else if ((value = option_value("--angular-speed", argc, argv, i))) {
            speed = &radiansPerSecond;
        } else {
            print_usage(std::cerr);
            return 2;
        }
        if (speed) {
            if (!parse_speed(*value, *speed)) {
                std::cerr << "velmaris_controller_sim: not a speed: " << *value << "\n";
                return 2;
            }
            continue;
        }
        unsigned short parsed = 0;
        if (!parse_port(*value, parsed)) {
            std::cerr << "velmaris_controller_sim: not a port: " << *value << "\n";
            return 2;
        }
        *target = parsed;
    }
    if (restPort.has_value() != !caFile.empty()) {
        std::cerr << "velmaris_controller_sim: --rest-port and --ca-file go together\n";
        print_usage(std::cerr);
        return 2;
    }
    if (!port && !restPort) {
        port = 1445;
    }

    // Block the stop signals before the I/O threads start so that only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    vexa::test::sim::ControllerSim sim;
    vexa::test::sim::furnish_program_robot(sim.state());
    sim.state().setMotionSpeeds(metresPerSecond, radiansPerSecond);
    vexa::test::sim::RestSim rest(sim.state());
    std::optional<CertificateFolder> folder;
    if (port) {
        try {
            port = sim.start(*port);
        } catch (const boost::system::system_error& error) {
            std::cerr << "velmaris_controller_sim: cannot listen on 127.0.0.1:" << *port << ": "
                      << error.what() << "\n";
            return 1;
        }
    }
    if (restPort) {
        try {
            folder.emplace();
            const vexa::test::sim::TestCertificates certificates =
                vexa::test::sim::make_test_certificates(folder->path());
            std::filesystem::copy_file(certificates.caFile, caFile,
                                       std::filesystem::copy_options::overwrite_existing);
            rest.start(certificates, *restPort);
        } catch (const std::exception& error) {
            std::cerr << "velmaris_controller_sim: cannot serve HTTPS on 127.0.0.1:" << *restPort
                      << " with its authority in " << caFile << ": " << error.what() << "\n";
            return 1;
        }
        restPort = rest.port();
    }
    if (port) {
        std::cout << *port << std::endl;
        std::cerr << "velmaris_controller_sim: line protocol on 127.0.0.1:" << *port << std::endl;
    }
    if (restPort) {
        std::cout << *restPort << std::endl;
        std::cerr << "velmaris_controller_sim: HTTPS on 127.0.0.1:" << *restPort
                  << ", its authority in " << caFile << std::endl;
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    rest.stop();
    sim.stop();
    return 0;
}
