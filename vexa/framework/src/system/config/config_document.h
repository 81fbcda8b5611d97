// Configuration documents as text and files: comments that the JSON library accepts on generated
// documents, and documents stored encrypted with an RSA public key (raw RSA blocks of the modulus
// size, each holding a piece of the JSON text padded with zero bytes).
#pragma once

#include <string>

#include <json/value.h>

namespace vexa::system::config {

// Turns free text into a comment for `placement`: after a value a plain text gets "// " in front;
// before a value the comment also starts on a line of its own ("//" and a line break), so that a
// generated document keeps its explanations above the value they describe.
void adjustCommentForJson(std::string& comment, Json::CommentPlacement placement);

// The environment variable naming the PEM file of the RSA private key (at most 4096 bits) that
// decrypts configuration files. No key is built into the program.
constexpr const char* kConfigKeyFileVariable = "VEXA_CONFIG_KEY_FILE";

// The decrypted and parsed document, or null after a report through the configuration logger
// (a file that decrypts to the JSON value null looks the same to the caller).
Json::Value decryptConfigFile(const std::string& path);

}  // namespace vexa::system::config
