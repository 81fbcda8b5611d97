// Where the robot is in a building: building and floor names, and the elevator it is riding in.
#pragma once

#include <string>

#include <boost/optional/optional.hpp>

namespace vexa::features::location_provider {

class RobotFloorStatus {
public:
    const std::string& building() const { return building_; }
    std::string& building() { return building_; }
    const std::string& floor() const { return floor_; }
    std::string& floor() { return floor_; }
    // Set only while the robot is in an elevator, to that elevator's identifier.
    const boost::optional<std::string>& elevatorIdRobotIn() const { return elevatorIdRobotIn_; }
    boost::optional<std::string>& elevatorIdRobotIn() { return elevatorIdRobotIn_; }

    bool operator==(const RobotFloorStatus& other) const {
        return building_ == other.building_ && floor_ == other.floor_ &&
               elevatorIdRobotIn_ == other.elevatorIdRobotIn_;
    }

private:
    std::string building_;
    std::string floor_;
    boost::optional<std::string> elevatorIdRobotIn_;
};

}  // namespace vexa::features::location_provider
