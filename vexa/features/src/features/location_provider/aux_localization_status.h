// What an auxiliary localisation source (beacons, tags, ...) reports about itself.
#pragma once

#include <cstdint>

namespace vexa::features::location_provider {

// The controller defines the sources; the kit passes their numbers through unchanged.
enum AuxLocalizationSource : std::int32_t {};

// A plain value type. Each field has a const getter and a mutable reference accessor, which the
// JSON record uses to fill the fields in place.
class AuxLocalizationStatus {
public:
    AuxLocalizationStatus()
        : source_(), enableMapUpdate_(false), isSupported_(false), secondsSinceLastReport_(0) {}

    AuxLocalizationSource source() const { return source_; }
    AuxLocalizationSource& source() { return source_; }
    bool enableMapUpdate() const { return enableMapUpdate_; }
    bool& enableMapUpdate() { return enableMapUpdate_; }
    bool isSupported() const { return isSupported_; }
    bool& isSupported() { return isSupported_; }
    std::int32_t secondsSinceLastReport() const { return secondsSinceLastReport_; }
    std::int32_t& secondsSinceLastReport() { return secondsSinceLastReport_; }

    // Compares all four fields by value.
    bool operator==(const AuxLocalizationStatus& other) const {
        return source_ == other.source_ && enableMapUpdate_ == other.enableMapUpdate_ &&
               isSupported_ == other.isSupported_ &&
               secondsSinceLastReport_ == other.secondsSinceLastReport_;
    }

private:
    AuxLocalizationSource source_;
    bool enableMapUpdate_;
    bool isSupported_;
    // The age of the source's last report, in seconds; 0 in a newly built status.
    std::int32_t secondsSinceLastReport_;
};

}  // namespace vexa::features::location_provider
