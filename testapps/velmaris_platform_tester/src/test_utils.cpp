#include "test_utils.h"

// The controller's default address on a robot's own network; every other run names its host.
const char* const kDefaultPlatformHost = "192.168.11.1";
std::string platformHost = kDefaultPlatformHost;
extern const int VelmarisPlatformPort = 1445;
vexa::system::util::LogScope logger("velmaris_platform_tester");
std::string tab = "    ";
