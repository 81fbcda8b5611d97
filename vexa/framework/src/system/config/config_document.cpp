/*
 * Decrypts configuration files stored as raw RSA blocks, using a private key whose PEM path comes
 * from the environment, and parses the joined plain text as JSON. It also shapes free text into
 * JsonCpp comments. Secret bytes live in SecretText or are wiped with OPENSSL_cleanse. stdio and
 * OpenSSL handles sit in unique_ptr deleters, so every early return releases them. The key is read
 * lazily before the first block, and every failure reports through rawConfigError and yields null.
 */
#include "system/config/config_document.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <json/reader.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "system/config/config_parser.h"
#include "system/util/string_utils.h"

namespace vexa::system::config {

namespace {

// The largest RSA modulus a block may have (4096 bits).
constexpr std::size_t kMaxBlockSize = 512;
// A PEM key of 4096 bits takes about 3.3 KiB; a far larger file is not a key file.
constexpr std::size_t kMaxKeyFileSize = 64 * 1024;

// A function-local static, so the text exists whenever it is first used, whatever the order of
// static initialisation.
const std::string& c_prefix_of_before_comment() {
    static const std::string C_PREFIX_OF_BEFORE_COMMENT = "//\n";
    return C_PREFIX_OF_BEFORE_COMMENT;
}

bool starts_comment(const std::string& text) {
    return util::starts_with(text, "//") || util::starts_with(text, "/*");
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

// Key material and decrypted text are wiped before their memory is given back.
class SecretText {
public:
    // Wipes size() bytes, so writers must keep the content within one buffer, as
    // read_private_key_text does by reserving up front.
    ~SecretText() { OPENSSL_cleanse(&text_[0], text_.size()); }
    std::string& text() { return text_; }

private:
    std::string text_;
};

// Reads the PEM text of the private key from the file the environment names; on failure `reason`
// says why.
bool read_private_key_text(std::string& pem, std::string& reason) {
    const char* keyFile = std::getenv(kConfigKeyFileVariable);
    if (keyFile == nullptr || *keyFile == '\0') {
        reason = std::string(kConfigKeyFileVariable) + " is not set";
        return false;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(keyFile, "rb"));
    if (!file) {
        reason = std::string("cannot read the key file ") + keyFile;
        return false;
    }
    char buffer[1024];
    // Room for all that is read: growing would leave an unwiped copy of the key in freed memory.
    pem.reserve(kMaxKeyFileSize + sizeof(buffer));
    std::size_t count;
    // The size test runs before each read, so the text grows to at most 64 KiB plus one buffer,
    // exactly the reserved room. A 70000-byte file stops at 66560 bytes and is refused.
    while (pem.size() <= kMaxKeyFileSize &&
           (count = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
        pem.append(buffer, count);
    }
    OPENSSL_cleanse(buffer, sizeof(buffer));
    if (pem.size() > kMaxKeyFileSize) {
        reason = "the key file is larger than 64 KiB";
        return false;
    }
    return true;
}

std::unique_ptr<EVP_PKEY, PkeyDeleter> read_private_key(const std::string& pem) {
    // The BIO reads from `pem`'s own bytes, so `pem` must outlive it.
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        return nullptr;
    }
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // A non-RSA key is dropped, so the caller reports that the file holds no RSA private key.
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        key.reset();
    }
    return key;
}

// Raw RSA without padding: the file's blocks are the bare modular power of the padded plain text.
bool rsa_decrypt_raw(EVP_PKEY* key, const unsigned char* cipher, std::size_t length,
                     unsigned char* plain) {
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(EVP_PKEY_CTX_new(key, nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) <= 0) {
        return false;
    }
    // This is the capacity of `plain`, which the caller sizes to kMaxBlockSize.
    std::size_t plainLength = kMaxBlockSize;
    return EVP_PKEY_decrypt(ctx.get(), plain, &plainLength, cipher, length) > 0;
}

}  // namespace

// Before a value, "  note" becomes "//\n//   note" and an empty comment becomes "//\n". A comment
// that already starts with "//\n" is left alone, so a second call changes nothing.
void adjustCommentForJson(std::string& comment, Json::CommentPlacement placement) {
    if (placement != Json::commentBefore) {
        if (!comment.empty() && !starts_comment(comment)) {
            comment = "// " + comment;
        }
        return;
    }
    const std::string& prefix = c_prefix_of_before_comment();
    if (util::starts_with(comment, prefix)) {
        return;
    }
    const std::string words = util::trim_left(comment);
    if (!words.empty() && !starts_comment(words)) {
        comment = "// " + comment;
    }
    comment = prefix + comment;
}

Json::Value decryptConfigFile(const std::string& path) {
    const char* name = path.c_str();
    std::unique_ptr<FILE, FileCloser> file(std::fopen(name, "rb"));
    if (!file) {
        rawConfigError("Failed to open config file: %s", name);
        return Json::Value();
    }
    SecretText pem;
    std::string keyProblem;
    // A key problem is reported only once a block needs decrypting, so an empty file never
    // consults the key.
    const bool haveKeyText = read_private_key_text(pem.text(), keyProblem);

    std::fseek(file.get(), 0, SEEK_END);
    const long length = std::ftell(file.get());
    std::rewind(file.get());

    SecretText document;
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key;
    std::vector<unsigned char> cipher;
    std::vector<unsigned char> plain(kMaxBlockSize);
    // With a 2048-bit key each block is 256 bytes. A 512-byte file is two blocks, while a 300-byte
    // file fails on its second block, which has only 44 bytes left.
    for (long offset = 0; offset < length;) {
        if (!key) {
            if (haveKeyText) {
                key = read_private_key(pem.text());
                if (!key) {
                    keyProblem = "the key file holds no RSA private key";
                } else if (static_cast<std::size_t>(EVP_PKEY_get_size(key.get())) > kMaxBlockSize) {
                    key.reset();
                    keyProblem = "the key is longer than 4096 bits";
                }
            }
            if (!key) {
                rawConfigError("Failed to decrypt config file: %s",
                               (path + " (" + keyProblem + ")").c_str());
                return Json::Value();
            }
        }
        const std::size_t blockSize = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
        cipher.resize(blockSize);
        if (static_cast<std::size_t>(length - offset) < blockSize ||
            std::fread(cipher.data(), 1, blockSize, file.get()) != blockSize) {
            rawConfigError("PEM_read_bio_RSAPrivateKey: %s", name);
            return Json::Value();
        }
        // Zeroing first makes the search below stop within the block, even when decryption writes
        // fewer bytes.
        std::fill(plain.begin(), plain.end(), 0);
        if (!rsa_decrypt_raw(key.get(), cipher.data(), blockSize, plain.data())) {
            rawConfigError("RSA_private_decrypt: %s", name);
            return Json::Value();
        }
        // Each block's text ends at its first zero byte; the rest is padding and is dropped.
        const auto end = std::find(plain.begin(), plain.begin() + blockSize, 0);
        document.text().append(plain.begin(), end);
        offset += static_cast<long>(blockSize);
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    file.reset();

    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value result;
    const std::string& text = document.text();
    // The reader parses straight from the wiped buffer, so no further copy of the plain text is
    // made here.
    if (!reader->parse(text.data(), text.data() + text.size(), &result, nullptr)) {
        rawConfigError("Failed to parse decrypted config file: %s", name);
        return Json::Value();
    }
    return result;
}

}  // namespace vexa::system::config
