/*
 * Tests two config document helpers. adjustCommentForJson rewrites a comment so the JSON library
 * accepts it at its placement. decryptConfigFile reads an RSA private key from the file named by
 * kConfigKeyFileVariable, decrypts the config file block by block and parses the joined text as
 * JSON. The fixture makes one key for the whole suite, writes it as PEM into a temporary directory
 * before each test, unsets the variable after it, and captures vexa.system.config messages so each
 * failure's single report can be checked. Every failure gives a null value.
 */
#include "system/config/config_document.h"

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace vexa::system::config {
namespace {

using vexa::test::LogCapture;
using vexa::test::TempDir;

TEST(ConfigDocumentTest, CommentsBecomeWhatTheJsonLibraryAccepts) {
    const struct {
        Json::CommentPlacement placement;
        const char* comment;
        const char* adjusted;
    } cases[] = {
        {Json::commentAfterOnSameLine, "plain words", "// plain words"},
        {Json::commentAfter, "plain words", "// plain words"},
        {Json::commentAfter, "/* block */", "/* block */"},
        {Json::commentAfter, "// line", "// line"},
        {Json::commentAfter, "", ""},
        {Json::commentAfter, "  indented", "//   indented"},
        {Json::commentBefore, "plain words", "//\n// plain words"},
        {Json::commentBefore, "", "//\n"},
        {Json::commentBefore, "  // text", "//\n  // text"},
        {Json::commentBefore, "  /* text */", "//\n  /* text */"},
        {Json::commentBefore, "  words", "//\n//   words"},
        {Json::commentBefore, "   ", "//\n   "},
        {Json::commentBefore, "//\nalready", "//\nalready"},
        {Json::commentBefore, "// no line break", "//\n// no line break"},
    };
    for (const auto& c : cases) {
        std::string comment = c.comment;
        adjustCommentForJson(comment, c.placement);
        EXPECT_EQ(comment, c.adjusted) << c.placement << " '" << c.comment << "'";
    }
}

// Deleters that let unique_ptr free OpenSSL objects with their matching free functions.
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// A key pair made for the test run: the private half goes to the file that the environment
// names, the public half encrypts documents into the stored form (raw RSA blocks of zero-padded
// pieces of the text).
class EncryptedConfigTest : public ::testing::Test {
protected:
    // A 1024-bit key makes every block 128 bytes. Generating it once per suite keeps key
    // generation out of each test.
    static void SetUpTestSuite() { key_.reset(EVP_RSA_gen(1024)); }
    static void TearDownTestSuite() { key_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(key_);
        // The private key goes out as unencrypted PEM through a memory BIO, is written to key.pem,
        // and that path is then set in the environment.
        std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
        ASSERT_EQ(
            PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr),
            1);
        char* data = nullptr;
        // BIO_get_mem_data gives a pointer into the BIO's buffer and its length, so the text is
        // copied into a string before bio is freed.
        const long size = BIO_get_mem_data(bio.get(), &data);
        test::write_file(dir_.path("key.pem"), std::string(data, size));
        setKeyFile(dir_.path("key.pem"));
    }
    void TearDown() override { ::unsetenv(kConfigKeyFileVariable); }

    static void setKeyFile(const std::string& path) {
        ::setenv(kConfigKeyFileVariable, path.c_str(), 1);
    }
    static std::size_t blockSize() {
        return static_cast<std::size_t>(EVP_PKEY_get_size(key_.get()));
    }

    static std::string encryptBlock(const std::string& piece) {
        // Each piece is copied into a zeroed block the size of the key, so a short piece ends in
        // zero bytes, which decryption is expected to cut off. Pieces must be at most blockSize()
        // bytes long.
        std::vector<unsigned char> plain(blockSize(), 0);
        std::copy(piece.begin(), piece.end(), plain.begin());
        std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(EVP_PKEY_CTX_new(key_.get(), nullptr));
        EXPECT_GT(EVP_PKEY_encrypt_init(ctx.get()), 0);
        // RSA_NO_PADDING encrypts the block exactly as given, so the ciphertext is blockSize()
        // bytes and decrypting returns the zero-padded piece.
        EXPECT_GT(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING), 0);
        std::string cipher(blockSize(), '\0');
        std::size_t length = cipher.size();
        EXPECT_GT(EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(&cipher[0]), &length,
                                   plain.data(), plain.size()),
                  0);
        return cipher;
    }
    // Ciphertext blocks are concatenated with nothing between them, so the file length is a whole
    // multiple of blockSize().
    static std::string encrypt(const std::vector<std::string>& pieces) {
        std::string file;
        for (const std::string& piece : pieces) {
            file += encryptBlock(piece);
        }
        return file;
    }
    std::string writeFile(const std::string& bytes) {
        const std::string path = dir_.path("config.bin");
        test::write_file(path, bytes);
        return path;
    }

    static std::unique_ptr<EVP_PKEY, PkeyDeleter> key_;
    TempDir dir_{"vexa_config_document"};
    LogCapture capture_{{"vexa.system.config"}};
};

std::unique_ptr<EVP_PKEY, PkeyDeleter> EncryptedConfigTest::key_;

TEST_F(EncryptedConfigTest, BlocksJoinIntoTheDocument) {
    // The text is split mid-word across two blocks, so it parses only if the decrypted pieces are
    // joined without their padding.
    const std::string path =
        writeFile(encrypt({R"({"name": "robot", "spe)", R"(ed": 0.5, "tags": ["a"]})"}));
    const Json::Value document = decryptConfigFile(path);
    EXPECT_EQ(document["name"], Json::Value("robot"));
    EXPECT_EQ(document["speed"].asDouble(), 0.5);
    EXPECT_EQ(document["tags"][0], Json::Value("a"));
    EXPECT_TRUE(capture_.messages().empty());

    // A piece that fills its block has no zero byte and is taken whole.
    const std::string full(blockSize(), ' ');
    EXPECT_EQ(decryptConfigFile(writeFile(encrypt({"[1,", full, "2]"}))).size(), 2u);
}

TEST_F(EncryptedConfigTest, FailuresAreReportedAndGiveNull) {
    const std::string good = encrypt({R"({"a": 1})"});
    const std::string unreadable(blockSize(), '\xff');  // above every modulus of that size
    // Each row writes its bytes over config.bin and expects one report: the row's text followed by
    // the file's path.
    const struct {
        const char* what;
        std::string bytes;
        const char* report;
    } cases[] = {
        {"one byte more than whole blocks", good + "x", "PEM_read_bio_RSAPrivateKey: "},
        {"a block that does not decrypt", unreadable, "RSA_private_decrypt: "},
        {"empty file", "", "Failed to parse decrypted config file: "},
        {"not JSON", encrypt({"{\"a\": "}), "Failed to parse decrypted config file: "},
    };
    for (const auto& c : cases) {
        const std::string path = writeFile(c.bytes);
        EXPECT_TRUE(decryptConfigFile(path).isNull()) << c.what;
        EXPECT_EQ(capture_.messages(), std::vector<std::string>{c.report + path}) << c.what;
    }
    const std::string missing = dir_.path("missing.bin");
    EXPECT_TRUE(decryptConfigFile(missing).isNull());
    EXPECT_EQ(capture_.messages(),
              std::vector<std::string>{"Failed to open config file: " + missing});
}

TEST_F(EncryptedConfigTest, AKeyFileIsReadUpTo64KiB) {
    const std::string path = writeFile(encrypt({R"({"a": 1})"}));
    const std::string pem = test::read_file(dir_.path("key.pem"));
    ASSERT_FALSE(pem.empty());
    // Text after the key's last line is not part of the key.
    test::write_file(dir_.path("padded.pem"), pem + std::string(65536 - pem.size(), '\n'));
    setKeyFile(dir_.path("padded.pem"));
    EXPECT_EQ(decryptConfigFile(path)["a"], Json::Value(1));

    // At 65537 bytes the key file is refused, and the report gives the size limit as the reason.
    test::write_file(dir_.path("padded.pem"), pem + std::string(65537 - pem.size(), '\n'));
    EXPECT_TRUE(decryptConfigFile(path).isNull());
    EXPECT_EQ(capture_.messages(),
              std::vector<std::string>{"Failed to decrypt config file: " + path +
                                       " (the key file is larger than 64 KiB)"});
}

TEST_F(EncryptedConfigTest, WithoutAKeyNothingDecrypts) {
    const std::string path = writeFile(encrypt({R"({"a": 1})"}));
    test::write_file(dir_.path("junk.pem"), "not a key");
    const struct {
        const char* what;
        std::string keyFile;
        std::string reason;
    } cases[] = {
        {"unset", "", "VEXA_CONFIG_KEY_FILE is not set"},
        {"missing file", dir_.path("nokey.pem"),
         "cannot read the key file " + dir_.path("nokey.pem")},
        {"not a key", dir_.path("junk.pem"), "the key file holds no RSA private key"},
    };
    for (const auto& c : cases) {
        // An empty keyFile means the variable is unset for that row.
        if (c.keyFile.empty()) {
            ::unsetenv(kConfigKeyFileVariable);
        } else {
            setKeyFile(c.keyFile);
        }
        EXPECT_TRUE(decryptConfigFile(path).isNull()) << c.what;
        // Each reason appears in parentheses after the path: Failed to decrypt config file: path
        // (reason).
        EXPECT_EQ(capture_.messages(), std::vector<std::string>{"Failed to decrypt config file: " +
                                                                path + " (" + c.reason + ")"})
            << c.what;
    }
}

}  // namespace
}  // namespace vexa::system::config
