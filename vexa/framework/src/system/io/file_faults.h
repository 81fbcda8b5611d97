// A seam for tests of writers that must survive a disk that refuses them: a test installs a hook
// that is asked before each file operation below and may make it fail with an error of its
// choice (no room, an I/O error, a file too large), the way the disk would. Nothing but a test
// installs one; without it each operation costs one load of a null pointer.
#pragma once

#include <atomic>
#include <string>

namespace vexa::system::io::detail {

enum class FileOperation {
    write,     // bytes handed to a file stream
    flush,     // a file stream's buffer pushed to its file
    close,     // a file stream that was written to, closed
    rename,    // a file moved onto another name
    truncate,  // a file cut back to a size
    look,      // an entry a folder scan listed, looked at (its status and size, or the folder
               // entered); ENOENT here is an entry that went between the listing and the look
};

// 0 to let the operation go on, or the system's error (errno) it fails with.
using FileFaultHook = int (*)(FileOperation operation, const std::string& path);

// Replaces the hook; null removes it. Not for use while files are written on other threads.
void set_file_fault_hook(FileFaultHook hook);

extern std::atomic<FileFaultHook> g_fileFaultHook;

// The error the hook gives `operation` on `path`, 0 when there is no hook.
inline int injected_fault(FileOperation operation, const std::string& path) {
    const FileFaultHook hook = g_fileFaultHook.load(std::memory_order_relaxed);
    return hook == nullptr ? 0 : hook(operation, path);
}

}  // namespace vexa::system::io::detail
