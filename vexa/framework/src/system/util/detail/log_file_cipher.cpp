/*
 * Makes a fresh AES-256 key for each log file and wraps it for a reader who holds an RSA private
 * key. makeKey parses the PEM public key and fills a block as long as the RSA modulus. The block's
 * first 16 bytes are letters or digits and the rest are raw kernel random bytes. makeKey then keys
 * AES-256-CBC with the block's first 32 bytes and encrypts the whole block with raw RSA into
 * keyBlock_. After that, encryptBlock encrypts each 256-byte record on its own and resets the IV
 * every time. The public key that callers pass in comes from a process-wide override guarded by a
 * mutex, with the built-in PEM as the fallback.
 */
#include "system/util/detail/log_file_cipher.h"

#include <mutex>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "system/util/detail/kernel_random.h"

namespace vexa::system::util::detail {

namespace {

// Only the public half lives here; whoever reads the encrypted logs keeps the private key.
const char* const kBuiltinPublicKeyPem = R"(-----BEGIN PUBLIC KEY-----
MIICIjANBgkqhkiG9w0BAQEFAAOCAg8AMIICCgKCAgEAoO9ixhWpCtGTxk2g9TCj
wX0BWx86JFAOcfhDgQ8xHpqtnPk0V6yvVRYGtWVc/i6kcoqZBKkshS6UnM9tcwgs
xgWbya6OWg/OSGJAFDo7sGMnZDLC6lwo4Xi6SAOKShbxgCMSkUJcREIfBFsjJoZ1
Hg7WfWLgpSTeGTDJB8Oa0QX8yvy5VtxhKptpYjdjh/1EfJWliItTJkzeZ+SvrVHA
M/1opzwTSgnQjz1HGBxLDuYGEFkthGehcmzQS/qwhLoCpXR7AXbI3WNAqfMCddTh
/Jgj1fNERpMg18Jtj/SKW8NhEAoYo61Yh/s1cFb1RXIeIFIxWkKDVrg+7VG3Glk2
TUZusqSYrjRjs+L5D2TnmqnPUeq7YEZfyycs0akL5+eEX6vDLBwDCzPPgg7v+oEh
Y6fOUWbx0dNK3/3DqkqeiaPN/SJTjB4GWv6vtLoa5SkLkJXij3DvYKkxDzwxRiU4
kegZ4MHg74qQBf2CJOieoKKNjEG7uEM7NVVFdOG7GKSI2XW7L/cMVgsIwdqMacUf
+ckQnP3ME0NMr4vc589QU7hy7OoycEjqYZUUav8wM0iJIJZdx9ZsxkGvkPFkFaYZ
nHVdV6Lop6cwKNtX5F1NldzHBQvtefwcH85ky7dmFMmOalZrHPjF6AsIlchNZ7rz
ggiMACMXsMdAnQKrzzaCqIcCAwEAAQ==
-----END PUBLIC KEY-----
)";

// Bytes in an AES-256 key, taken from the start of the block; also the smallest modulus size that
// makeKey accepts.
const std::size_t kAesKeyLength = 32;
// Leading bytes drawn as letters or digits; the other 16 bytes of the AES key come from raw random
// bytes.
const std::size_t kKeyCharacterCount = 16;

// Function-local statics are built on first call, so they are ready even when used from other
// static initialisers.
std::mutex& public_key_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& public_key_override() {
    static std::string pem;
    return pem;
}

// Letters and digits drawn without modulo bias: bytes at or above 248 (4 x 62) are redrawn.
bool draw_key_characters(unsigned char* out, std::size_t count) {
    // Worked example: byte 100 is below 248 and gives index 100 % 62 = 38, which is 'M'; byte 250
    // is dropped and a new byte is drawn.
    static const char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const unsigned kAlphabetSize = sizeof(kAlphabet) - 1;
    const unsigned kAcceptBelow = 256 - 256 % kAlphabetSize;
    std::size_t drawn = 0;
    while (drawn < count) {
        unsigned char byte = 0;
        // One kernel read per byte; on failure `out` is left partly written and the caller must
        // discard it.
        if (!fill_from_kernel_random(&byte, 1)) {
            return false;
        }
        if (byte < kAcceptBelow) {
            out[drawn++] = static_cast<unsigned char>(kAlphabet[byte % kAlphabetSize]);
        }
    }
    return true;
}

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Returns null when the memory BIO cannot be made, the PEM does not parse or the key is not RSA,
// so makeKey fails in all three cases.
std::unique_ptr<EVP_PKEY, PkeyDeleter> read_public_key(const std::string& pem) {
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        return nullptr;
    }
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        key.reset();
    }
    return key;
}

// Raw RSA: readers take the key straight from the decrypted block, so no padding is applied.
// The block stays below the modulus because its first byte is a letter or digit (< 0x80) and
// the modulus of a key of whole bytes has its top bit set.
bool rsa_encrypt_raw(EVP_PKEY* key, const std::vector<unsigned char>& plain,
                     std::vector<unsigned char>& out) {
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(EVP_PKEY_CTX_new(key, nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) <= 0) {
        return false;
    }
    std::size_t length = 0;
    // The first call, with no output buffer, only reports the output size; the second call writes
    // it. Without padding the input must be exactly modulus-sized, which plainBlock is.
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &length, plain.data(), plain.size()) <= 0) {
        return false;
    }
    out.resize(length);
    if (EVP_PKEY_encrypt(ctx.get(), out.data(), &length, plain.data(), plain.size()) <= 0) {
        // Cleared so that a failed wrap leaves no partial key block behind.
        out.clear();
        return false;
    }
    out.resize(length);
    return true;
}

}  // namespace

std::string log_public_key_pem() {
    std::lock_guard<std::mutex> lock(public_key_mutex());
    // Hands back a copy made under the lock; an empty override means the built-in key is in force.
    return public_key_override().empty() ? std::string(kBuiltinPublicKeyPem)
                                         : public_key_override();
}

void set_log_public_key_pem(const std::string& pem) {
    std::lock_guard<std::mutex> lock(public_key_mutex());
    public_key_override() = pem;
}

// Owns one cipher context; ctx is null if allocation failed, and makeKey checks for that before
// using it.
struct LogFileCipher::Aes {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~Aes() { EVP_CIPHER_CTX_free(ctx); }
};

LogFileCipher::LogFileCipher() = default;
LogFileCipher::~LogFileCipher() = default;

bool LogFileCipher::makeKey(const std::string& publicKeyPem) {
    // Drops any earlier key first, so a failed call leaves no key at all, not the previous one.
    aes_.reset();
    keyBlock_.clear();
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key = read_public_key(publicKeyPem);
    if (!key) {
        return false;
    }
    // For RSA this is the modulus length in bytes; a 4096-bit key gives 512, so the block is 512
    // bytes.
    const int modulusSize = EVP_PKEY_get_size(key.get());
    if (modulusSize < static_cast<int>(kAesKeyLength)) {
        return false;
    }
    // Every byte is random, not just the 16 characters, so all 32 AES key bytes carry entropy.
    std::vector<unsigned char> plainBlock(static_cast<std::size_t>(modulusSize));
    bool drawn = draw_key_characters(plainBlock.data(), kKeyCharacterCount) &&
                 fill_from_kernel_random(plainBlock.data() + kKeyCharacterCount,
                                         plainBlock.size() - kKeyCharacterCount);
    // Made even when drawing failed; the && chain below then skips every later step.
    auto aes = std::make_unique<Aes>();
    static const unsigned char kZeroIv[16] = {};
    bool ok =
        drawn && aes->ctx != nullptr &&
        EVP_EncryptInit_ex(aes->ctx, EVP_aes_256_cbc(), nullptr, plainBlock.data(), kZeroIv) == 1 &&
        EVP_CIPHER_CTX_set_padding(aes->ctx, 0) == 1 &&
        rsa_encrypt_raw(key.get(), plainBlock, keyBlock_);
    // Runs on success and on failure alike, after both AES and RSA have used the plain key.
    OPENSSL_cleanse(plainBlock.data(), plainBlock.size());
    if (!ok) {
        keyBlock_.clear();
        return false;
    }
    // aes_ is set only after every step succeeded, so encryptBlock refuses to run after any
    // failure.
    aes_ = std::move(aes);
    return true;
}

bool LogFileCipher::encryptBlock(const unsigned char* plain, unsigned char* cipher) {
    if (!aes_) {
        return false;
    }
    // Re-initialising with no cipher and no key keeps the key already set and only resets the IV,
    // so each record starts a new CBC chain.
    static const unsigned char kZeroIv[16] = {};
    int written = 0;
    int finalWritten = 0;
    return EVP_EncryptInit_ex(aes_->ctx, nullptr, nullptr, nullptr, kZeroIv) == 1 &&
           EVP_EncryptUpdate(aes_->ctx, cipher, &written, plain, static_cast<int>(kBlockLength)) ==
               1 &&
           EVP_EncryptFinal_ex(aes_->ctx, cipher + written, &finalWritten) == 1 &&
           written + finalWritten == static_cast<int>(kBlockLength);
}

}  // namespace vexa::system::util::detail
