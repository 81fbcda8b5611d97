/*
 * Holds the process-wide fault hook that injected_fault consults, starting with none.
 */
#include "system/io/file_faults.h"

namespace vexa::system::io::detail {

std::atomic<FileFaultHook> g_fileFaultHook{nullptr};

void set_file_fault_hook(FileFaultHook hook) {
    g_fileFaultHook.store(hook, std::memory_order_relaxed);
}

}  // namespace vexa::system::io::detail
