// Path text manipulation and whole-file helpers for logs, configuration and data files.
// Path functions work on text only; file functions report failure by a false or empty result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vexa::system::util {

// Reads "\\" as "/", collapses separator runs and drops trailing separators; "//" gives "".
std::string normalize_path(const std::string& path);
std::string get_parent_path(const std::string& path);
std::string get_filename(const std::string& path);
std::string get_extension(const std::string& path);
// An absolute path yields an empty first element; the empty path yields none.
std::vector<std::string> path_split(const std::string& path);
std::string path_concat(const std::string& a, const std::string& b);
std::string path_concat(const std::vector<std::string>& parts);
// Resolves "." and ".." on the text alone; the root counts as an element, so "/.." gives "".
std::string simplify_path(const std::string& path);

// The status queries let the file-system layer's exception through for errors other than
// "not found".
bool file_exists(const std::string& path);
bool dir_exists(const std::string& path);
bool dir_create(const std::string& path, bool recursive);
// Entry names in listing order; on failure the names gathered so far stay.
bool dir_scan(const std::string& path, std::vector<std::string>& names);
// Ends with "/".
std::string temp_dir();

// Cut at the first zero byte.
std::string read_all_text(const std::string& path);
std::vector<std::string> read_all_lines(const std::string& path);
std::vector<unsigned char> read_all_bytes(const std::string& path);
// -1 when the file cannot be opened.
int64_t file_size(const std::string& path);
bool write_all_text(const std::string& path, const std::string& text);
bool write_all_bytes(const std::string& path, const unsigned char* data, size_t length);
bool write_all_bytes(const std::string& path, const std::vector<unsigned char>& data);

// The target becomes a hard link to the source, so both names share one content. False when
// both names reach one file (by text, or by device and inode when both exist).
bool file_copy(const std::string& source, const std::string& target);
// One rename on one file system; true without touching anything when both names reach one file.
bool file_move(const std::string& source, const std::string& target);
bool file_del(const std::string& path);
// The wide texts are opened as UTF-8 file names; null on failure.
FILE* file_open(const std::wstring& path, const std::wstring& mode);

}  // namespace vexa::system::util
