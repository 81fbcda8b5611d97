// The simulated controller on the platform programs' fixed port, with the robot the simulator
// program has, for tests that run a program against a controller they script:
//     ProgramController controller;
//     if (!controller.started()) GTEST_SKIP() << "port 1445 is in use";
//     controller.sim().setBehaviour("velocitycontrol", ...);
//     ... run_process(program, {...127.0.0.1...}) ...
#pragma once

#include <cstddef>
#include <string>

#include <boost/system/system_error.hpp>

#include "sim/controller_sim.h"
#include "sim/program_robot.h"

namespace vexa::test {

class ProgramController {
public:
    ProgramController() {
        sim::furnish_program_robot(sim_.state());
        try {
            sim_.start(kProgramPort);
        } catch (const boost::system::system_error&) {
            // In use elsewhere: started() tells.
        }
    }

    // False when the port is in use elsewhere (the test then cannot know what answers).
    bool started() const { return sim_.running(); }
    sim::ControllerSim& sim() { return sim_; }

private:
    static constexpr unsigned short kProgramPort = 1445;
    sim::ControllerSim sim_;
};

// The record of a motion command's answer that carries no action, as a controller that refuses
// velocity control (while docked, say) answers it.
inline Json::Value no_action_record() {
    Json::Value record(Json::objectValue);
    record["timestamp"] = 0;
    record["id"] = 0;
    record["action_name"] = "";
    record["action_type"] = 0;
    return record;
}

// How often `part` stands in a program's output.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace vexa::test
