/*
 * Generates a throwaway P-256 authority and a server certificate signed by it, then writes both
 * certificates and the server's private key as PEM files. make_test_certificates must build the
 * authority first, because the server certificate takes its issuer name and authority key
 * identifier from the authority's certificate and is signed with the authority's key. The
 * anonymous helpers hold every OpenSSL object in a unique_ptr with a matching deleter, so an
 * exception thrown by cert_check part-way through still frees what was already made. Each checked
 * OpenSSL failure becomes a std::runtime_error with a short description.
 */
#include "sim/certificates.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace vexa::test::sim {

namespace {

// Closing the file when the unique_ptr goes away also flushes the PEM text written into it.
struct CertFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct CertKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertX509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
using CertKey = std::unique_ptr<EVP_PKEY, CertKeyFree>;
using CertX509 = std::unique_ptr<X509, CertX509Free>;

// Central failure path: every checked OpenSSL step reports through here, so the message always
// starts with the same prefix.
void cert_check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test certificates: ") + what);
    }
}

CertKey cert_new_key() {
    // EVP_EC_gen returns null on failure, which cert_check turns into an exception.
    CertKey key(EVP_EC_gen("P-256"));
    cert_check(key != nullptr, "cannot make a key");
    return key;
}

void cert_add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Giving both issuer and subject lets "hash" derive the subject key identifier from the
    // certificate's public key, and lets "keyid:always" copy the issuer's subject key identifier.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    // Builds the extension from an OpenSSL config string such as "critical,CA:TRUE".
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    cert_check(extension != nullptr, "cannot make an extension");
    const int added = X509_add_ext(cert, extension, -1);
    // X509_add_ext stores its own copy, so this one is freed whether or not adding succeeded.
    X509_EXTENSION_free(extension);
    cert_check(added == 1, "cannot add an extension");
}

// A certificate for `key` named `commonName`, valid from an hour ago for a day; self-signed when
// no issuer is given.
CertX509 cert_make(EVP_PKEY* key, const char* commonName, long serial, X509* issuer,
                   EVP_PKEY* issuerKey) {
    CertX509 cert(X509_new());
    cert_check(cert != nullptr, "cannot make a certificate");
    // Version numbers are zero-based, so 2 means X.509 v3, which is needed for the extensions
    // added below.
    cert_check(X509_set_version(cert.get(), 2) == 1, "cannot set the version");
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // notAfter counts from now, not from notBefore, so the validity window spans 25 hours in all.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    cert_check(X509_set_pubkey(cert.get(), key) == 1, "cannot set the key");
    X509_NAME* name = X509_get_subject_name(cert.get());
    // A length of -1 makes OpenSSL take the length from the terminating NUL; loc -1 appends the
    // entry.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // For a self-signed certificate the signer is the certificate itself, so its issuer name
    // equals its own subject name.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    cert_check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1,
               "cannot set the issuer");
    if (issuer == nullptr) {
        cert_add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        cert_add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The server certificate's "keyid:always" below copies this identifier, so the authority
        // must carry it and must be made before the server certificate.
        cert_add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        cert_add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        cert_add_extension(cert.get(), signer, NID_key_usage,
                           "critical,digitalSignature,keyEncipherment");
        cert_add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        // Both forms are listed so that hostname verification passes whether a client connects to
        // the address or to the name.
        cert_add_extension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        cert_add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing must come after every extension is added, since the signature covers them; a
    // self-signed certificate is signed with its own key.
    cert_check(X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0,
               "cannot sign");
    return cert;
}

std::unique_ptr<std::FILE, CertFileCloser> cert_open(const std::string& path) {
    // Mode "w" truncates any file left by an earlier run.
    std::unique_ptr<std::FILE, CertFileCloser> file(std::fopen(path.c_str(), "w"));
    cert_check(file != nullptr, "cannot write a file");
    return file;
}

}  // namespace

TestCertificates make_test_certificates(const std::string& folder) {
    TestCertificates files{folder + "/ca.pem", folder + "/server.pem", folder + "/server-key.pem"};
    const CertKey caKey = cert_new_key();
    const CertX509 ca = cert_make(caKey.get(), "Test Authority", 1, nullptr, nullptr);
    const CertKey serverKey = cert_new_key();
    // Serial 2 keeps the server certificate distinct from the authority's serial 1 under the same
    // issuer.
    const CertX509 server = cert_make(serverKey.get(), "localhost", 2, ca.get(), caKey.get());

    // The temporary file handle lives until the end of this statement, so each file is closed and
    // flushed before the next one is opened.
    cert_check(PEM_write_X509(cert_open(files.caFile).get(), ca.get()) == 1, "cannot write the CA");
    cert_check(PEM_write_X509(cert_open(files.certFile).get(), server.get()) == 1,
               "cannot write the certificate");
    // No cipher and no passphrase: the key is written unencrypted so a server can load it without
    // a prompt.
    cert_check(PEM_write_PrivateKey(cert_open(files.keyFile).get(), serverKey.get(), nullptr,
                                    nullptr, 0, nullptr, nullptr) == 1,
               "cannot write the key");
    return files;
}

}  // namespace vexa::test::sim
