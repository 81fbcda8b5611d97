// The engine's handler type of the REST connection: one object per transfer, which passes the
// finished transfer on to the connection that sent it.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace vexa::system::util {
template <class H>
class HttpsClient;
}  // namespace vexa::system::util

namespace vexa::robot_platforms::detail {

class VelmarisHttpsConnectionHandler {
public:
    // Calls the connection's onResponseReceived; does nothing for any other engine.
    void receiveComplete(
        boost::shared_ptr<system::util::HttpsClient<VelmarisHttpsConnectionHandler>> client,
        unsigned int id, std::string& status, std::vector<std::string>& headerLines,
        std::vector<unsigned char>& body);
};

}  // namespace vexa::robot_platforms::detail
