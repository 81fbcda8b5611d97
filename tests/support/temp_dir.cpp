/*
 * TempDir makes a unique folder from a prefix under the system's temporary directory and removes
 * it recursively on destruction, ignoring errors; clear empties it by removing and recreating it.
 * read_file and write_file move whole files in binary mode.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <boost/filesystem.hpp>

namespace vexa::test {

namespace fs = boost::filesystem;

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "_XXXXXX")).string();
    // mkdtemp rewrites the trailing XXXXXX in place, so `pattern` becomes the new folder's path.
    if (::mkdtemp(&pattern[0]) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    boost::system::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TempDir::clear() const {
    boost::system::error_code ignored;
    fs::remove_all(path_, ignored);
    fs::create_directories(path_, ignored);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace vexa::test
