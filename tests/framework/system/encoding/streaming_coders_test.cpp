#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "system/encoding/aes_encryptor.h"
#include "system/encoding/base64_decoder.h"
#include "system/encoding/base64_encoder.h"
#include "system/encoding/encoding_utils.h"
#include "system/encoding/rle_bytes.h"
#include "system/encoding/rle_decoder.h"
#include "system/encoding/rle_encoder.h"

namespace vexa::system::encoding::coder_test {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kEscape = 0x81;
constexpr uint8_t kOther = 0x7F;
constexpr StreamPosition kWhole = StreamPosition(StreamPositionBegin | StreamPositionEnd);

// One coder call of a stream coded in pieces: the room offered and the position, then what the
// call must report. The source is the rest of the input not consumed so far.
struct Step {
    size_t sourceLength;  // 0: all that is left
    size_t room;          // 0: all that is left of the output
    StreamPosition position;
    bool result;
    size_t read;
    size_t written;
};

// Runs the steps over one coder and returns the output produced; counts are checked per step.
Bytes runSteps(IEncoder& coder, const Bytes& input, size_t outputSize,
               const std::vector<Step>& steps) {
    Bytes output(outputSize, 0);
    size_t consumed = 0;
    size_t produced = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const size_t sourceLength =
            step.sourceLength != 0 ? step.sourceLength : input.size() - consumed;
        const size_t room = step.room != 0 ? step.room : outputSize - produced;
        size_t read = 12345;
        size_t written = 12345;
        const bool result =
            coder.encode(input.data() + consumed, sourceLength, output.data() + produced, room,
                         step.position, read, written);
        EXPECT_EQ(result, step.result) << "step " << i;
        if (!step.result) {
            EXPECT_EQ(read, 12345u) << "a refused call leaves the counts, step " << i;
            continue;
        }
        EXPECT_EQ(read, step.read) << "step " << i;
        EXPECT_EQ(written, step.written) << "step " << i;
        consumed += read;
        produced += written;
    }
    output.resize(produced);
    return output;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Runs, escapes of both kinds, runs around the 255 limit and random literals.
Bytes rleTestPayload(std::mt19937& rng, size_t size) {
    const uint8_t specials[] = {kEscape, kOther, 0x00};
    const unsigned runLengths[] = {1, 2, 3, 4, 254, 255, 256, 509, 510, 511, 700};
    Bytes bytes;
    while (bytes.size() < size) {
        switch (rng() % 3) {
            case 0:
                for (unsigned n = rng() % 100; n > 0; --n) {
                    bytes.push_back(static_cast<uint8_t>(rng()));
                }
                break;
            case 1:
                bytes.insert(bytes.end(), runLengths[rng() % 11],
                             rng() % 2 ? specials[rng() % 3] : static_cast<uint8_t>(rng()));
                break;
            default:
                bytes.push_back(specials[rng() % 3]);
                break;
        }
    }
    bytes.resize(size);
    return bytes;
}

// Codes the input in pieces of random length and room, the way a stream would: the unconsumed
// rest is offered again with more input behind it, and the last piece carries End.
Bytes codeInPieces(IEncoder& coder, const Bytes& input, std::mt19937& rng, size_t minPiece) {
    Bytes output;
    Bytes room(2048);
    size_t consumed = 0;
    size_t offeredUpTo = 0;
    bool first = true;
    for (int guard = 0; guard < 1000000; ++guard) {
        offeredUpTo = std::min(input.size(), offeredUpTo + minPiece + rng() % 700);
        const bool last = offeredUpTo == input.size();
        const int position =
            (first ? StreamPositionBegin : StreamPositionBody) | (last ? StreamPositionEnd : 0);
        const size_t roomSize = 6 + rng() % (room.size() - 6);
        size_t read = 0;
        size_t written = 0;
        if (!coder.encode(input.data() + consumed, offeredUpTo - consumed, room.data(), roomSize,
                          StreamPosition(position), read, written)) {
            ADD_FAILURE() << "refused at " << consumed;
            break;
        }
        first = false;
        consumed += read;
        output.insert(output.end(), room.begin(), room.begin() + written);
        if (last && consumed == input.size()) {
            return output;
        }
    }
    ADD_FAILURE() << "no progress";
    return output;
}

TEST(Base64CoderTest, CodesWholeTextsBothWays) {
    const struct {
        std::string text;
        std::string base64;
    } cases[] = {
        {"h", "aA=="},
        {"he", "aGU="},
        {"hel", "aGVs"},
        {"hell", "aGVsbA=="},
        {"hello", "aGVsbG8="},
        {"hello,", "aGVsbG8s"},
        {"hello, world!", "aGVsbG8sIHdvcmxkIQ=="},
    };
    Base64Encoder encoder;
    Base64Decoder decoder;
    for (const auto& c : cases) {
        std::string out;
        EXPECT_TRUE(encode(c.text, encoder, out));
        EXPECT_EQ(out, c.base64);
        EXPECT_TRUE(encode(c.base64, decoder, out));
        EXPECT_EQ(out, c.text);
    }

    std::string out = "stale";
    EXPECT_TRUE(encode(std::string(), encoder, out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(encode(std::string(), decoder, out)) << "nothing to decode";
}

TEST(Base64CoderTest, DecoderTakesUnpaddedTailsAndTheOtherAlphabet) {
    Base64Decoder decoder;
    EXPECT_EQ(encode(std::string("aGU"), decoder), "he");
    EXPECT_EQ(encode(std::string("aA"), decoder), "h");
    // '-' and '.' stand for '+', '_' and ',' for '/'.
    EXPECT_EQ(encode(std::string("-.+_,/"), decoder), encode(std::string("+++///"), decoder));
    // A single character after the last group carries no byte and is not read beyond.
    EXPECT_EQ(encode(std::string("aGVsb"), decoder), "hel");
}

TEST(Base64CoderTest, CodesInPiecesByGroupsAndRoom) {
    Base64Encoder encoder;
    EXPECT_EQ(runSteps(encoder, bytesOf("hello, world!"), 21,
                       {
                           {3, 6, StreamPositionBegin, true, 3, 4},
                           // Six bytes, room for five characters: one group.
                           {6, 5, StreamPositionBody, true, 3, 4},
                           // Seven bytes left in the middle: the two whole groups.
                           {0, 0, StreamPositionBody, true, 6, 8},
                           {0, 0, StreamPositionEnd, true, 1, 4},
                       }),
              bytesOf("aGVsbG8sIHdvcmxkIQ=="));
    EXPECT_EQ(runSteps(encoder, bytesOf("hello"), 8,
                       {
                           // Less than one group of room takes nothing.
                           {0, 3, StreamPositionBegin, true, 0, 0},
                           // Two bytes in the middle wait for the third.
                           {2, 0, StreamPositionBody, true, 0, 0},
                           {0, 0, StreamPositionEnd, true, 5, 8},
                       }),
              bytesOf("aGVsbG8="));

    Base64Decoder decoder;
    EXPECT_EQ(runSteps(decoder, bytesOf("aGVsbG8sIHdvcmxkIQ=="), 14,
                       {
                           {4, 6, StreamPositionBegin, true, 4, 3},
                           {6, 5, StreamPositionBody, true, 4, 3},
                           {0, 0, StreamPositionEnd, true, 12, 7},
                       }),
              bytesOf("hello, world!"));
    EXPECT_EQ(runSteps(decoder, bytesOf("aGVsbG8="), 5,
                       {
                           // Fewer than four characters in the middle are refused, not taken.
                           {3, 0, StreamPositionBody, false, 0, 0},
                           // Room below one 3-byte unit is refused.
                           {4, 2, StreamPositionBegin, false, 0, 0},
                           {0, 0, StreamPositionEnd, true, 8, 5},
                       }),
              bytesOf("hello"));
}

TEST(RleCoderTest, CodesTheVectorsAndDecodesThemBack) {
    const struct {
        const char* name;
        Bytes input;
        Bytes tokens;
    } cases[] = {
        {"two equal bytes stay literal, three are a run",
         {0x00, 0x01, 0x7B, 0x7B, 0x7D, 0x7D, 0x7D},
         {0x00, 0x01, 0x7B, 0x7B, 0x81, 0x03, 0x7D}},
        {"escape bytes switch the pair",
         {0x00, 0x81, 0x7B, 0x7B, 0x7B, 0x7B, 0x7D, 0x7F},
         {0x00, 0x81, 0x00, 0x7F, 0x81, 0x7F, 0x04, 0x7B, 0x7D, 0x7F, 0x00, 0x81, 0x7F}},
        {"alternating escapes grow fourfold",
         {0x81, 0x7F, 0x81, 0x7F},
         {0x81, 0x00, 0x7F, 0x81, 0x7F, 0x00, 0x81, 0x7F, 0x81, 0x00, 0x7F, 0x81, 0x7F, 0x00, 0x81,
          0x7F}},
        {"a run of 256 is cut at 255", Bytes(256, 0x61), {0x81, 0xFF, 0x61, 0x61}},
        {"a run of 257 leaves a literal pair", Bytes(257, 0x61), {0x81, 0xFF, 0x61, 0x61, 0x61}},
    };
    RleEncoder encoder(kEscape, kOther);
    RleDecoder decoder(kEscape, kOther);
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_TRUE(encode(c.input, encoder, out)) << c.name;
        EXPECT_EQ(out, c.tokens) << c.name;
        EXPECT_TRUE(encode(c.tokens, decoder, out)) << c.name;
        EXPECT_EQ(out, c.input) << c.name;
    }
    Bytes out;
    EXPECT_FALSE(encode(Bytes(), encoder, out));
    EXPECT_FALSE(encode(Bytes(), decoder, out));
}

TEST(RleCoderTest, TokensAreThoseOfTheRunLengthStreamsInPiecesOrWhole) {
    std::mt19937 rng(20261214);
    for (int round = 0; round < 20; ++round) {
        const Bytes input = rleTestPayload(rng, 1 + rng() % 20000);
        const RleStream stream = rle_encode(input.data(), input.size());
        const Bytes body(stream.begin() + 9, stream.end());

        RleEncoder encoder(kEscape, kOther);
        Bytes whole;
        ASSERT_TRUE(encode(input, encoder, whole));
        EXPECT_EQ(whole, body) << "round " << round;
        // The estimate starts from the pair in effect, which the whole stream left switched.
        encoder.reset();
        EXPECT_EQ(encoder.estimateEncodedSize(input.data(), input.size()), body.size() + 5);
        // Pieces must hold more than a run's 254 held-back bytes to progress.
        EXPECT_EQ(codeInPieces(encoder, input, rng, 255), body) << "round " << round;

        RleDecoder decoder(kEscape, kOther);
        EXPECT_EQ(decoder.estimateEncodedSize(body.data(), body.size()), input.size());
        EXPECT_EQ(codeInPieces(decoder, body, rng, 1), input) << "round " << round;
    }
}

TEST(RleCoderTest, CodesInPiecesCarryingTheEscapePair) {
    const Bytes input = {0x00, 0x81, 0x7B, 0x7B, 0x7B, 0x7B, 0x7D, 0x7F};
    const Bytes tokens = {0x00, 0x81, 0x00, 0x7F, 0x81, 0x7F, 0x04,
                          0x7B, 0x7D, 0x7F, 0x00, 0x81, 0x7F};
    RleEncoder encoder(kEscape, kOther);
    EXPECT_EQ(runSteps(encoder, input, 18,
                       {
                           // Less than 6 bytes of room starts no step.
                           {0, 5, StreamPositionBegin, true, 0, 0},
                           {0, 6, StreamPositionBody, true, 1, 1},
                           // The switch and the literal; 127 is the escape from here on.
                           {0, 6, StreamPositionBody, true, 1, 4},
                           {0, 0, StreamPositionEnd, true, 6, 8},
                       }),
              tokens);
    // In the middle of a stream the run that reaches the end of the input waits.
    EXPECT_EQ(runSteps(encoder, {0x01, 0x02, 0x02, 0x02}, 16,
                       {
                           {0, 0, StreamPositionBegin, true, 1, 1},
                           {0, 0, StreamPositionEnd, true, 3, 3},
                       }),
              Bytes({0x01, 0x81, 0x03, 0x02}));
    EXPECT_EQ(runSteps(encoder, Bytes(600, 0x05), 16,
                       {
                           {0, 0, StreamPositionBegin, true, 510, 6},
                           {0, 0, StreamPositionEnd, true, 90, 3},
                       }),
              Bytes({0x81, 0xFF, 0x05, 0x81, 0xFF, 0x05, 0x81, 90, 0x05}));

    RleDecoder decoder(kEscape, kOther);
    EXPECT_EQ(runSteps(decoder, tokens, 8,
                       {
                           // The run token needs 4 bytes of room, 3 are left: it waits.
                           {0, 5, StreamPositionBegin, true, 5, 2},
                           {0, 4, StreamPositionBody, true, 3, 4},
                           {0, 0, StreamPositionEnd, true, 5, 2},
                       }),
              input);
    // A token cut off by the end of the input waits for its rest.
    EXPECT_EQ(runSteps(decoder, {0x01, 0x81, 0x04, 0x09}, 8,
                       {
                           {2, 0, StreamPositionBegin, true, 1, 1},
                           {2, 0, StreamPositionBody, true, 0, 0},
                           {0, 0, StreamPositionBody, true, 3, 4},
                       }),
              Bytes({0x01, 0x09, 0x09, 0x09, 0x09}));
    // A switch marker must name the other escape.
    EXPECT_EQ(
        runSteps(decoder, {0x01, 0x81, 0x00, 0x05}, 8, {{0, 0, StreamPositionBegin, false, 0, 0}}),
        Bytes());
}

// Two chained blocks of the 18 characters and 14 zero bytes, under the fixed initial vector.
const uint8_t kAesKey[16] = {'B', 'r', 'e', 'm', 'o', '#', '@', 't',
                             'i', 'k', 'a', 'l', '!', '$', '%', 0};
const char kAesPlain[] = "eighteen plain txt";
const uint8_t kAesCipher[32] = {0x66, 0x5a, 0xd1, 0x88, 0xfa, 0xbf, 0x90, 0xfb, 0x82, 0x4f, 0x8e,
                                0x5a, 0xda, 0xfb, 0xc4, 0xf7, 0x35, 0x38, 0x14, 0x45, 0x4d, 0xf6,
                                0x8b, 0x12, 0xb4, 0x8a, 0x80, 0x0a, 0xab, 0x8c, 0x4f, 0x65};

constexpr AesMode kCbcEncrypt = AesMode(AesModeIv | AesModeEncrypt);
constexpr AesMode kCbcDecrypt = AesMode(AesModeIv | AesModeDecrypt);

// The first cipher block through OpenSSL's own AES-128 with no chaining: a chained second
// block is the encryption of its plain block XOR the first cipher block.
Bytes aesEcbBlock(const uint8_t* key, const Bytes& block) {
    Bytes out(32);
    int length = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_EncryptUpdate(context, out.data(), &length, block.data(), static_cast<int>(block.size()));
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<size_t>(length));
    return out;
}

TEST(AesEncryptorTest, EncryptsChainedFromTheFixedVector) {
    const Bytes plain(kAesPlain, kAesPlain + 18);
    const Bytes cipher(kAesCipher, kAesCipher + 32);
    Bytes secondPlain(plain.begin() + 16, plain.end());
    secondPlain.resize(16, 0);
    for (size_t i = 0; i < 16; ++i) {
        secondPlain[i] ^= cipher[i];
    }
    EXPECT_EQ(aesEcbBlock(kAesKey, secondPlain), Bytes(cipher.begin() + 16, cipher.end()));

    AesEncryptor encryptor(kAesKey, 16, kCbcEncrypt, 16);
    const Bytes firstBlock(cipher.begin(), cipher.begin() + 16);
    // Begin restarts the chain: the same first block every time; a partial block waits.
    EXPECT_EQ(runSteps(encryptor, plain, 256, {{16, 0, StreamPositionBegin, true, 16, 16}}),
              firstBlock);
    EXPECT_EQ(runSteps(encryptor, plain, 256, {{0, 0, StreamPositionBegin, true, 16, 16}}),
              firstBlock);
    // End pads the partial block with zeros.
    EXPECT_EQ(runSteps(encryptor, plain, 256, {{0, 0, kWhole, true, 18, 32}}), cipher);
    // Room for fewer blocks than End needs codes the blocks that fit; the chain goes on.
    EXPECT_EQ(runSteps(encryptor, plain, 32,
                       {{0, 20, kWhole, true, 16, 16}, {0, 0, StreamPositionEnd, true, 2, 16}}),
              cipher);
}

TEST(AesEncryptorTest, DecryptsWholeBlocksOnly) {
    const Bytes cipher(kAesCipher, kAesCipher + 32);
    Bytes plain(kAesPlain, kAesPlain + 18);
    AesEncryptor decryptor(kAesKey, 16, kCbcDecrypt, 16);
    EXPECT_EQ(runSteps(decryptor, cipher, 32, {{16, 0, StreamPositionBegin, true, 16, 16}}),
              Bytes(plain.begin(), plain.begin() + 16));
    // A closing decryption of a partial block is refused.
    runSteps(decryptor, cipher, 32, {{18, 0, kWhole, false, 0, 0}});
    plain.resize(32, 0);
    EXPECT_EQ(runSteps(decryptor, cipher, 32, {{0, 0, kWhole, true, 32, 32}}), plain)
        << "the padding zeros stay";
    EXPECT_EQ(runSteps(decryptor, cipher, 32,
                       {{16, 0, StreamPositionBegin, true, 16, 16},
                        {0, 0, StreamPositionEnd, true, 16, 16}}),
              plain)
        << "pieces chain like one call";
}

TEST(AesEncryptorTest, AKeyOrModeThatCannotWorkFailsEveryCall) {
    const Bytes plain(32, 0x41);
    const uint8_t longKey[32] = {};
    struct Case {
        const char* name;
        size_t keyLength;
        AesMode mode;
        size_t blockSize;
        bool works;
    };
    const Case cases[] = {
        {"AES-128", 16, kCbcEncrypt, 16, true},
        {"AES-256", 32, kCbcEncrypt, 16, true},
        {"ECB needs no vector", 16, AesMode(AesModeEcb | AesModeEncrypt), 16, true},
        {"a 15-byte key", 15, kCbcEncrypt, 16, false},
        {"no key", 0, kCbcEncrypt, 16, false},
        {"another block size", 16, kCbcEncrypt, 8, false},
        {"chaining without a vector", 16, AesModeEncrypt, 16, false},
    };
    for (const Case& c : cases) {
        AesEncryptor encryptor(longKey, c.keyLength, c.mode, c.blockSize);
        Bytes out(32);
        size_t read = 0;
        size_t written = 0;
        EXPECT_EQ(encryptor.encode(plain.data(), plain.size(), out.data(), out.size(), kWhole, read,
                                   written),
                  c.works)
            << c.name;
    }
}

TEST(AesEncryptorTest, EcbMatchesTheStandardVector) {
    // The AES-128 example of the standard's appendix.
    uint8_t key[16];
    Bytes plain(16);
    for (uint8_t i = 0; i < 16; ++i) {
        key[i] = i;
        plain[i] = static_cast<uint8_t>(i * 0x11);
    }
    const Bytes cipher = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                          0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    AesEncryptor encryptor(key, 16, AesMode(AesModeEcb | AesModeEncrypt), 16);
    AesEncryptor decryptor(key, 16, AesMode(AesModeEcb | AesModeDecrypt), 16);
    EXPECT_EQ(encode(plain, encryptor), cipher);
    EXPECT_EQ(encode(cipher, decryptor), plain);
}

}  // namespace vexa::system::encoding::coder_test
