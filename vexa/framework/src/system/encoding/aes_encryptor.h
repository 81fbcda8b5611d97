// AES as a streaming coder, block by block in ECB or CBC mode over OpenSSL's key schedule. CBC
// chaining goes on from call to call, so a stream coded in pieces gives the bytes of one call.
// Encryption zero-pads a final partial block; decryption keeps that padding in its output (the
// caller knows the plain length).
//
// Known weakness: CBC starts every stream from one fixed initial vector, the same for every
// encryptor (the stored cipher texts depend on it), so equal plain texts under one key give
// equal cipher texts. Do not use it where that leaks something.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "system/encoding/i_encoder.h"

// OpenSSL's key schedule, kept out of this header.
struct aes_key_st;

namespace vexa::system::encoding {

enum AesMode : int32_t {
    AesModeEcb = 0x01,      // each block alone; without it blocks are chained (needs AesModeIv)
    AesModeIv = 0x02,       // keep a chaining vector, back to the fixed vector on every reset
    AesModeEncrypt = 0x10,  // encrypt; without it decrypt
    AesModeDecrypt = 0x20,  // prepare a raw key for decryption; without it for encryption
};

class AesEncryptor : public IEncoder {
public:
    // 16, 24 or 32 key bytes (AES-128, -192, -256). A key OpenSSL refuses, a block size other
    // than 16, or CBC without AesModeIv leaves an encryptor whose encode always fails.
    AesEncryptor(const uint8_t* key, size_t keyLength, AesMode mode, size_t blockSize);
    AesEncryptor(const std::vector<uint8_t>& key, AesMode mode, size_t blockSize);
    // A prepared schedule, copied whole; it must already suit the direction.
    AesEncryptor(const aes_key_st* key, AesMode mode, size_t blockSize);
    ~AesEncryptor() override;
    AesEncryptor(const AesEncryptor&) = delete;
    AesEncryptor& operator=(const AesEncryptor&) = delete;

    void setKey(const uint8_t* key, size_t keyLength);
    void setKey(const std::vector<uint8_t>& key);
    void setKey(const aes_key_st* key);

    // Whole blocks in the middle of a stream; at End also a partial last block when encrypting
    // (zero-padded), while decrypting one is refused. Begin restarts the chain from the fixed
    // vector. False, counts untouched, for no input, no room or an encryptor without a key.
    bool encode(const void* src, size_t srcLen, void* dst, size_t dstLen, StreamPosition position,
                size_t& read, size_t& written) override;
    // len rounded up to whole blocks.
    size_t estimateEncodedSize(const void* src, size_t len) const override;
    size_t estimateEncodedSize(size_t len) const override;
    void reset() override;

private:
    static constexpr size_t kBlockSize = 16;
    using Block = std::array<uint8_t, kBlockSize>;

    bool encrypts_() const { return (mode_ & AesModeEncrypt) != 0; }
    void codeBlock_(const uint8_t* in, uint8_t* out);

    AesMode mode_;
    std::unique_ptr<aes_key_st> key_;
    size_t blockSize_;
    bool keyReady_ = false;
    Block chain_{};
    Block padding_{};
};

}  // namespace vexa::system::encoding
