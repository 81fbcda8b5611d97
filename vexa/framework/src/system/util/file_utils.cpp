#include "system/util/file_utils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <boost/filesystem.hpp>

#include "system/util/string_utils.h"

namespace fs = boost::filesystem;

namespace vexa::system::util {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// A directory opens fine with fopen on Linux, but seeking to its end reports a meaningless size
// (up to the 64-bit limit on some file systems), which would be taken as the length to allocate.
FilePtr open_for_reading(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return nullptr;
    }
    struct stat info;
    if (::fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) {
        return nullptr;
    }
    return file;
}

int64_t size_by_seeking(FILE* file) {
    if (::fseeko(file, 0, SEEK_END) != 0) {
        return -1;
    }
    return ::ftello(file);
}

// A write error may only surface when the buffer is flushed on close.
bool close_after_writing(FilePtr file) {
    return std::fclose(file.release()) == 0;
}

bool remove_file(const std::string& path) {
    boost::system::error_code error;
    return fs::remove(path, error) && !error;
}

// Whether both names reach one file: the same text, or, when both exist, the same device and
// inode (a linked folder, another spelling, a source that is a link to the target). The target's
// own entry is compared, so a link named as the target is an ordinary target that is replaced.
// The target is looked at first: a concurrent move makes the source vanish as the target
// appears, so a mover never sees both names holding the moved file.
bool same_file(const std::string& source, const std::string& target) {
    if (simplify_path(source) == simplify_path(target)) {
        return true;
    }
    struct stat targetInfo;
    struct stat sourceInfo;
    return ::lstat(target.c_str(), &targetInfo) == 0 && ::stat(source.c_str(), &sourceInfo) == 0 &&
           targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino;
}

}  // namespace

std::string normalize_path(const std::string& path) {
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (!is_separator(c)) {
            result.push_back(c);
        } else if (result.empty() || result.back() != '/') {
            result.push_back('/');
        }
    }
    while (!result.empty() && result.back() == '/') {
        result.pop_back();
    }
    return result;
}

std::string get_parent_path(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string get_filename(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string get_extension(const std::string& path) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot) {
        return std::string();
    }
    return path.substr(dot + 1);
}

std::vector<std::string> path_split(const std::string& path) {
    return split(normalize_path(path), '/', 0, false);
}

std::string path_concat(const std::string& a, const std::string& b) {
    return normalize_path(a + "/" + b);
}

std::string path_concat(const std::vector<std::string>& parts) {
    return join(parts, '/');
}

std::string simplify_path(const std::string& path) {
    std::vector<std::string> stack;
    for (const std::string& element : path_split(path)) {
        if (element == ".") {
            continue;
        }
        if (element == ".." && !stack.empty() && stack.back() != "..") {
            stack.pop_back();
        } else {
            stack.push_back(element);
        }
    }
    return join(stack, '/');
}

bool file_exists(const std::string& path) {
    fs::file_status status = fs::status(path);
    return fs::exists(status) && !fs::is_directory(status);
}

bool dir_exists(const std::string& path) {
    return fs::is_directory(fs::status(path));
}

bool dir_create(const std::string& path, bool recursive) {
    std::string parent = get_parent_path(normalize_path(path));
    if (!parent.empty() && !dir_exists(parent)) {
        if (!recursive || !dir_create(parent, true)) {
            return false;
        }
    }
    if (dir_exists(path)) {
        return true;
    }
    // Another thread or process may make the folder between the check and the creation, in which
    // case the file-system layer reports that it made nothing; the folder is there all the same.
    return fs::create_directory(path) || dir_exists(path);
}

bool dir_scan(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    try {
        for (fs::directory_iterator it(path), end; it != end; ++it) {
            names.push_back(it->path().filename().string());
        }
    } catch (...) {
        return false;
    }
    return true;
}

std::string temp_dir() {
    return fs::temp_directory_path().string() + "/";
}

std::string read_all_text(const std::string& path) {
    std::vector<unsigned char> bytes = read_all_bytes(path);
    auto end = std::find(bytes.begin(), bytes.end(), 0);
    return std::string(bytes.begin(), end);
}

std::vector<std::string> read_all_lines(const std::string& path) {
    return split(remove(read_all_text(path), '\r'), '\n', 0, false);
}

std::vector<unsigned char> read_all_bytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    FilePtr file = open_for_reading(path);
    if (!file) {
        return bytes;
    }
    int64_t size = size_by_seeking(file.get());
    if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return bytes;
    }
    bytes.resize(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        bytes.clear();
    }
    return bytes;
}

int64_t file_size(const std::string& path) {
    FilePtr file = open_for_reading(path);
    return file ? size_by_seeking(file.get()) : -1;
}

bool write_all_text(const std::string& path, const std::string& text) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    bool written = text.empty() || std::fwrite(text.data(), text.size(), 1, file.get()) == 1;
    return close_after_writing(std::move(file)) && written;
}

bool write_all_bytes(const std::string& path, const unsigned char* data, size_t length) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    size_t offset = 0;
    while (offset < length) {
        size_t count = std::fwrite(data + offset, 1, length - offset, file.get());
        if (count == 0) {
            return false;
        }
        offset += count;
    }
    return close_after_writing(std::move(file));
}

bool write_all_bytes(const std::string& path, const std::vector<unsigned char>& data) {
    return write_all_bytes(path, data.data(), data.size());
}

// The linking functions report an unreadable status of a name as failure rather than throwing:
// their callers (log rotation) expect a flag.
bool file_copy(const std::string& source, const std::string& target) {
    if (same_file(source, target)) {
        return false;
    }
    try {
        // Checked first so that a missing source does not cost the existing target.
        if (!file_exists(source) || (file_exists(target) && !remove_file(target))) {
            return false;
        }
    } catch (const fs::filesystem_error&) {
        return false;
    }
    boost::system::error_code error;
    fs::create_hard_link(source, target, error);
    return !error;
}

bool file_move(const std::string& source, const std::string& target) {
    if (same_file(source, target)) {
        return true;
    }
    try {
        // Folders are not moved, and a missing source leaves the target alone.
        if (!file_exists(source)) {
            return false;
        }
    } catch (const fs::filesystem_error&) {
        return false;
    }
    // One rename replaces the target and removes the source name at once, so of several movers
    // of one file exactly one succeeds and one name remains. Across file systems it fails, as a
    // hard link would, but leaves the existing target in place.
    return ::rename(source.c_str(), target.c_str()) == 0;
}

bool file_del(const std::string& path) {
    try {
        if (!file_exists(path)) {
            return false;
        }
    } catch (const fs::filesystem_error&) {
        return false;
    }
    return remove_file(path);
}

FILE* file_open(const std::wstring& path, const std::wstring& mode) {
    std::string narrowPath;
    std::string narrowMode;
    wcs_to_utf8(narrowPath, path);
    wcs_to_utf8(narrowMode, mode);
    return std::fopen(narrowPath.c_str(), narrowMode.c_str());
}

}  // namespace vexa::system::util
