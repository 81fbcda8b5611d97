// A certificate authority and a server certificate made fresh for one test run, so that the
// simulated controller's HTTPS front can be verified like a real controller without any key
// stored in the source tree. The server certificate names 127.0.0.1 and "localhost".
#pragma once

#include <string>

namespace vexa::test::sim {

struct TestCertificates {
    std::string caFile;    // PEM of the authority's certificate: the client's CA bundle
    std::string certFile;  // PEM of the server certificate, signed by the authority
    std::string keyFile;   // PEM of the server's private key
};

// Writes "ca.pem", "server.pem" and "server-key.pem" into `folder` (which must exist) and
// returns their paths. Throws std::runtime_error when a key or certificate cannot be made or
// written.
TestCertificates make_test_certificates(const std::string& folder);

}  // namespace vexa::test::sim
