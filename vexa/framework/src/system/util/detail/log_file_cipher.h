// Encryption of log files: a random AES-256 key, wrapped with an RSA public key into the key block
// that starts every encrypted file, and the 256-byte record blocks encrypted under it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vexa::system::util::detail {

// The public key encrypted log files are written for: the built-in key unless replaced through
// set_log_public_key_pem. Readers hold the private half.
std::string log_public_key_pem();
// Replaces the public key for key blocks made afterwards; the empty text restores the built-in key.
void set_log_public_key_pem(const std::string& pem);

class LogFileCipher {
public:
    static constexpr std::size_t kBlockLength = 256;

    LogFileCipher();
    ~LogFileCipher();
    LogFileCipher(const LogFileCipher&) = delete;
    LogFileCipher& operator=(const LogFileCipher&) = delete;

    // Draws a fresh key and wraps it with `publicKeyPem`. False when the key cannot be read, the
    // kernel gives no random bytes or the RSA step fails; the cipher then has no usable key.
    bool makeKey(const std::string& publicKeyPem);
    // The wrapped key block (RSA modulus size), empty until makeKey succeeded.
    const std::vector<unsigned char>& keyBlock() const { return keyBlock_; }
    // Encrypts one block on its own (all-zero IV), so a reader can decrypt any block alone.
    bool encryptBlock(const unsigned char* plain, unsigned char* cipher);

private:
    struct Aes;
    std::unique_ptr<Aes> aes_;
    std::vector<unsigned char> keyBlock_;
};

}  // namespace vexa::system::util::detail
