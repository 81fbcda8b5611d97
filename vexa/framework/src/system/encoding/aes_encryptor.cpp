// The low-level AES functions are the ones whose key schedule callers hand over; OpenSSL 3 marks
// them deprecated in favour of its EVP layer.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "system/encoding/aes_encryptor.h"

#include <algorithm>
#include <cstring>

#include <openssl/aes.h>

namespace vexa::system::encoding {

namespace {

// The fixed initial vector: built by one rule, so that every encryptor and decryptor agree.
std::array<uint8_t, 16> aes_fixed_iv() {
    // Each byte follows from its index alone, so every call returns the same vector.
    std::array<uint8_t, 16> iv{};
    for (size_t i = 0; i < iv.size(); ++i) {
        iv[i] = static_cast<uint8_t>(0x3C ^ (i * 0x1D));
    }
    return iv;
}

}  // namespace

// key_ is allocated before setKey, which writes the schedule into it; reset then starts the chain,
// so a new encryptor stands at the start of a stream.
AesEncryptor::AesEncryptor(const uint8_t* key, size_t keyLength, AesMode mode, size_t blockSize)
    : mode_(mode), key_(std::make_unique<aes_key_st>()), blockSize_(blockSize) {
    setKey(key, keyLength);
    reset();
}

AesEncryptor::AesEncryptor(const std::vector<uint8_t>& key, AesMode mode, size_t blockSize)
    : AesEncryptor(key.data(), key.size(), mode, blockSize) {}

AesEncryptor::AesEncryptor(const aes_key_st* key, AesMode mode, size_t blockSize)
    : mode_(mode), key_(std::make_unique<aes_key_st>()), blockSize_(blockSize) {
    setKey(key);
    reset();
}

AesEncryptor::~AesEncryptor() = default;

void AesEncryptor::setKey(const uint8_t* key, size_t keyLength) {
    keyReady_ = false;
    // Only AES key sizes pass; any other length, or a null key, leaves keyReady_ false and every
    // encode failing.
    if (key == nullptr || (keyLength != 16 && keyLength != 24 && keyLength != 32)) {
        return;
    }
    const int bits = static_cast<int>(keyLength * 8);
    // AesModeDecrypt alone picks the decryption schedule; OpenSSL reports success as 0.
    const int result = (mode_ & AesModeDecrypt) != 0 ? AES_set_decrypt_key(key, bits, key_.get())
                                                     : AES_set_encrypt_key(key, bits, key_.get());
    keyReady_ = result == 0;
}

void AesEncryptor::setKey(const std::vector<uint8_t>& key) {
    setKey(key.data(), key.size());
}

void AesEncryptor::setKey(const aes_key_st* key) {
    keyReady_ = false;
    if (key == nullptr) {
        return;
    }
    *key_ = *key;
    // A schedule of another round count than AES-128, -192 or -256 is no key.
    keyReady_ = key_->rounds == 10 || key_->rounds == 12 || key_->rounds == 14;
}

void AesEncryptor::reset() {
    // padding_ is cleared; the chain returns to the fixed vector only with AesModeIv, since ECB
    // never reads chain_.
    padding_.fill(0);
    if ((mode_ & AesModeIv) != 0) {
        chain_ = aes_fixed_iv();
    }
}

size_t AesEncryptor::estimateEncodedSize(const void*, size_t len) const {
    return estimateEncodedSize(len);
}

size_t AesEncryptor::estimateEncodedSize(size_t len) const {
    // Rounded up to whole blocks: 20 gives 32, 16 stays 16, 0 gives 0.
    return (len + kBlockSize - 1) / kBlockSize * kBlockSize;
}

void AesEncryptor::codeBlock_(const uint8_t* in, uint8_t* out) {
    const int direction = encrypts_() ? AES_ENCRYPT : AES_DECRYPT;
    if ((mode_ & AesModeEcb) != 0) {
        AES_ecb_encrypt(in, out, key_.get(), direction);
    } else {
        // One block at a time: OpenSSL leaves the last cipher block in chain_, so the next block,
        // in this call or the next, chains from it.
        AES_cbc_encrypt(in, out, kBlockSize, key_.get(), chain_.data(), direction);
    }
}

bool AesEncryptor::encode(const void* src, size_t srcLen, void* dst, size_t dstLen,
                          StreamPosition position, size_t& read, size_t& written) {
    // Only the AES block, and chaining only with a vector to chain from.
    const bool usable = keyReady_ && blockSize_ == kBlockSize &&
                        ((mode_ & AesModeEcb) != 0 || (mode_ & AesModeIv) != 0);
    if (!usable || srcLen == 0 || dstLen == 0 || src == nullptr || dst == nullptr) {
        return false;
    }
    if ((position & StreamPositionBegin) != 0) {
        reset();
    }
    // Only whole output blocks can be written: dstLen 40 gives 32.
    const size_t wholeRoom = dstLen / kBlockSize * kBlockSize;
    size_t n = 0;
    size_t out = 0;
    if ((position & StreamPositionEnd) != 0) {
        const size_t tail = srcLen % kBlockSize;
        // Padding the tail would overflow total.
        if (tail != 0 && srcLen > SIZE_MAX - kBlockSize) {
            return false;
        }
        const size_t total = srcLen + (tail == 0 ? 0 : kBlockSize - tail);
        // Too little room for the padded end: only the whole blocks that fit are coded, and the
        // rest waits for another End call.
        if (dstLen < total) {
            n = out = wholeRoom;
        } else if (tail == 0 || encrypts_()) {
            n = srcLen;
            out = total;
        } else {
            return false;
        }
    } else {
        // Mid-stream a partial block stays unconsumed: srcLen 40 with dstLen 48 codes 32.
        n = out = std::min(srcLen / kBlockSize * kBlockSize, wholeRoom);
    }

    const auto* in = static_cast<const uint8_t*>(src);
    auto* target = static_cast<uint8_t*>(dst);
    size_t done = 0;
    for (; done + kBlockSize <= n; done += kBlockSize) {
        codeBlock_(in + done, target + done);
    }
    // Reached only at End when encrypting: srcLen 20 with dstLen 32 codes one block, then the 4
    // tail bytes in zeroed padding_, reading 20 and writing 32.
    if (done < n) {
        padding_.fill(0);
        std::memcpy(padding_.data(), in + done, n - done);
        codeBlock_(padding_.data(), target + done);
    }
    // read falls short of written by the padding.
    read = n;
    written = out;
    return true;
}

}  // namespace vexa::system::encoding
