// AES coder in chained mode with the fixed initial vector: whole blocks in the middle of a
// stream, a restart of the chain at every stream start, zero completion of a partial last block
// when encrypting and its refusal when decrypting.
#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

#include "system/encoding/aes_encryptor.h"

using namespace vexa::system::encoding;

namespace {

// A test key: it protects nothing and exists only here.
const std::uint8_t kAesKey[16] = {'B', 'r', 'e', 'm', 'o', '#', '@', 't',
                                  'i', 'k', 'a', 'l', '!', '$', '%', 0};
const char kPlain[19] = "vexa selfcheck AES";
const size_t kPlainLen = 18;
// kPlain and 14 zero bytes, AES-128-CBC under kAesKey from the coder's initial vector; computed
// with the openssl command-line tool (enc -aes-128-cbc -nopad), not with the coder under test.
const std::uint8_t kEncrypted[32] = {
    0x15, 0x8c, 0x57, 0xb2, 0x42, 0x30, 0xc4, 0x22, 0x86, 0x0c, 0x7c, 0x37, 0x1f, 0x0d, 0x33, 0x98,
    0x7a, 0x48, 0xf5, 0xd3, 0xf2, 0x40, 0x90, 0x03, 0xb6, 0xe5, 0x56, 0x50, 0xf9, 0xb7, 0x80, 0xba};

}  // namespace

TEST(AesEncryptor, encryptSimple) {
    AesEncryptor encryptor(kAesKey, 16, AesMode(0x12), 16);
    const char* src = kPlain;
    std::uint8_t destBuffer[256];
    size_t read = 0;
    size_t written = 0;

    ASSERT_TRUE(encryptor.encode(src, 16, destBuffer, sizeof(destBuffer), StreamPositionBegin, read,
                                 written));
    ASSERT_EQ(16u, read);
    ASSERT_EQ(16u, written);
    for (size_t i = 0; i < written; ++i) {
        ASSERT_EQ(kEncrypted[i], destBuffer[i]);
    }

    // Not the end of the stream: the partial second block stays unread.
    ASSERT_TRUE(encryptor.encode(src, kPlainLen, destBuffer, sizeof(destBuffer),
                                 StreamPositionBegin, read, written));
    ASSERT_EQ(16u, read);
    ASSERT_EQ(16u, written);
    for (size_t i = 0; i < written; ++i) {
        ASSERT_EQ(kEncrypted[i], destBuffer[i]);
    }

    ASSERT_TRUE(encryptor.encode(src, kPlainLen, destBuffer, sizeof(destBuffer),
                                 StreamPosition(StreamPositionBegin | StreamPositionEnd), read,
                                 written));
    ASSERT_EQ(kPlainLen, read);
    ASSERT_EQ(32u, written);
    for (size_t i = 0; i < written; ++i) {
        ASSERT_EQ(kEncrypted[i], destBuffer[i]);
    }
}

TEST(AesEncryptor, decryptSimple) {
    AesEncryptor encryptor(kAesKey, 16, AesMode(0x22), 16);
    const std::uint8_t* src = kEncrypted;
    std::uint8_t destBuffer[32];
    size_t read = 0;
    size_t written = 0;

    ASSERT_TRUE(encryptor.encode(src, 16, destBuffer, sizeof(destBuffer), StreamPositionBegin, read,
                                 written));
    ASSERT_EQ(16u, read);
    ASSERT_EQ(16u, written);
    for (size_t i = 0; i < written; ++i) {
        ASSERT_EQ(kPlain[i], destBuffer[i]);
    }

    ASSERT_TRUE(encryptor.encode(src, kPlainLen, destBuffer, sizeof(destBuffer),
                                 StreamPositionBegin, read, written));
    ASSERT_EQ(16u, read);
    ASSERT_EQ(16u, written);
    for (size_t i = 0; i < written; ++i) {
        ASSERT_EQ(kPlain[i], destBuffer[i]);
    }

    // 18 bytes of cipher text are no whole number of blocks.
    ASSERT_FALSE(encryptor.encode(src, kPlainLen, destBuffer, sizeof(destBuffer),
                                  StreamPosition(StreamPositionBegin | StreamPositionEnd), read,
                                  written));

    ASSERT_TRUE(encryptor.encode(src, sizeof(kEncrypted), destBuffer, sizeof(destBuffer),
                                 StreamPosition(StreamPositionBegin | StreamPositionEnd), read,
                                 written));
    ASSERT_EQ(sizeof(kEncrypted), read);
    ASSERT_EQ(sizeof(kEncrypted), written);
    for (size_t i = 0; i < 18; ++i) {
        ASSERT_EQ(kPlain[i], destBuffer[i]);
    }
    // The zeros come from the decryption: destBuffer was never initialised.
    for (size_t i = 18; i < 32; ++i) {
        ASSERT_EQ(0u, destBuffer[i]);
    }
}
