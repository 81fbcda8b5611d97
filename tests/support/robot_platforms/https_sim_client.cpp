/*
 * Sets up the HTTPS fixture. A certificate authority is made once per process in a temporary
 * folder. The constructor starts the simulator, then its REST front with those certificates, then
 * connects `client_` trusting the authority's CA file. The destructor closes that client.
 */
#include "support/robot_platforms/https_sim_client.h"

namespace vexa::robot_platforms::test {
namespace {

struct HttpsTestAuthority {
    // `folder` is declared before `certificates`, so the directory exists before the certificates
    // are written into it.
    HttpsTestAuthority() : certificates(vexa::test::sim::make_test_certificates(folder.path())) {}

    vexa::test::TempDir folder{"https_sim_client"};
    vexa::test::sim::TestCertificates certificates;
};

}  // namespace

const vexa::test::sim::TestCertificates& https_test_certificates() {
    // Built on first call and kept until process exit, so every test shares one authority.
    static const HttpsTestAuthority authority;
    return authority.certificates;
}

HttpsSimTest::HttpsSimTest() : rest_(sim_.state()) {
    sim_.start();
    rest_.start(https_test_certificates());
    // Must follow `rest_.start`, since `connectedClient` reads the REST front's port.
    client_ = connectedClient(https_test_certificates().caFile);
}

HttpsSimTest::~HttpsSimTest() {
    client_->close();
}

vexa::test::sim::RestRequest HttpsSimTest::lastRequest() const {
    const std::vector<vexa::test::sim::RestRequest> requests = rest_.requests();
    // A non-fatal failure, so the test continues with an empty record.
    if (requests.empty()) {
        ADD_FAILURE() << "the controller received no request";
        return vexa::test::sim::RestRequest();
    }
    return requests.back();
}

boost::shared_ptr<detail::VelmarisHttpsClient> HttpsSimTest::connectedClient(
    const std::string& caFile) const {
    const boost::shared_ptr<detail::VelmarisHttpsClient> client =
        caFile.empty()
            ? boost::shared_ptr<detail::VelmarisHttpsClient>(new detail::VelmarisHttpsClient())
            : boost::shared_ptr<detail::VelmarisHttpsClient>(
                  new detail::VelmarisHttpsClient(caFile));
    client->fakeConnect(baseUrl(), rest_.port());
    return client;
}

}  // namespace vexa::robot_platforms::test
