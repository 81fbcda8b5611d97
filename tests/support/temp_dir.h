// A fresh folder under the system's temporary directory for one test, removed with everything in
// it when the test ends, and whole-file helpers for checking what a test wrote.
#pragma once

#include <string>

namespace vexa::test {

class TempDir {
public:
    // `prefix` names the folder so that a leftover one tells which test made it.
    explicit TempDir(const std::string& prefix = "vexa_test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string path(const std::string& name) const { return path_ + "/" + name; }
    // Removes everything inside and leaves the folder empty (between the cases of a table).
    void clear() const;

private:
    std::string path_;
};

// The whole file as bytes; "" when it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace vexa::test
