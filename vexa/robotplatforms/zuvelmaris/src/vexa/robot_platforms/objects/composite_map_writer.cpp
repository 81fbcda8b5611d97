/*
 * Public front of the composite map writer: each save forwards to the CompositeMapWriterImpl held
 * in impl_, and the variants differ only in how failures come back. Throwing variants let every
 * exception propagate. Reporting variants catch everything, turn it into text with
 * compositeMapFailureText and return false. File saves check the map before opening the path,
 * write through saveToStream, then close with closeChecked so that bytes the disk refuses after
 * buffering still count as a failure.
 */
#include "vexa/robot_platforms/objects/composite_map_writer.h"

#include "system/io/file_stream.h"
#include "vexa/robot_platforms/objects/composite_map_failure_text.h"
#include "vexa/robot_platforms/objects/composite_map_writer_impl.h"

namespace vexa::robot_platforms::objects {

namespace {

// The throwing and reporting paths share these texts, so both give the same message for the same
// file failure.
const char* const kWriterOpenFailed = "failed to open output file";
// The file took the bytes into its buffer but refused them on the way to the disk.
const char* const kWriterWriteFailed = "failed to write output file";

// False, with the failure's text, for a map whose file the reader would refuse.
bool mapPassesPreWriteChecks(std::string& error, CompositeMapWriterImpl& impl,
                             const CompositeMap& map) {
    // Catching every exception keeps a reporting call from throwing; whatever went wrong becomes
    // text in error.
    try {
        impl.checkMapBeforeWriting(map);
    } catch (...) {
        error = detail::compositeMapFailureText(std::current_exception());
        return false;
    }
    return true;
}

}  // namespace

// The impl, with the buffers it reuses between saves, lives exactly as long as this writer.
CompositeMapWriter::CompositeMapWriter() : impl_(std::make_unique<CompositeMapWriterImpl>()) {}

// Defaulted in this file, where CompositeMapWriterImpl is a complete type, as unique_ptr needs to
// destroy it.
CompositeMapWriter::~CompositeMapWriter() = default;

void CompositeMapWriter::saveStream(system::io::IStream& stream, const CompositeMap& map) {
    impl_->saveToStream(stream, map);
}

bool CompositeMapWriter::saveStream(std::string& error, system::io::IStream& stream,
                                    const CompositeMap& map) {
    return doSaveToStream_(error, stream, map);
}

void CompositeMapWriter::saveFile(const std::string& path, const CompositeMap& map) {
    saveFileThrowing_(path, map);
}

void CompositeMapWriter::saveFile(const std::wstring& path, const CompositeMap& map) {
    saveFileThrowing_(path, map);
}

bool CompositeMapWriter::saveFile(std::string& error, const std::string& path,
                                  const CompositeMap& map) {
    return saveFileReporting_(error, path, map);
}

bool CompositeMapWriter::saveFile(std::string& error, const std::wstring& path,
                                  const CompositeMap& map) {
    return saveFileReporting_(error, path, map);
}

bool CompositeMapWriter::doSaveToStream_(std::string& error, system::io::IStream& stream,
                                         const CompositeMap& map) {
    try {
        impl_->saveToStream(stream, map);
    } catch (...) {
        error = detail::compositeMapFailureText(std::current_exception());
        return false;
    }
    // Clearing on success means a reused error string does not keep text from an earlier failed
    // call.
    error.clear();
    return true;
}

template <typename Path>
void CompositeMapWriter::saveFileThrowing_(const Path& path, const CompositeMap& map) {
    // Refused before the file is created or truncated.
    impl_->checkMapBeforeWriting(map);
    system::io::FileStream file;
    // An open failure throws before saveToStream, so nothing has been written.
    if (!file.open(path, system::io::OpenFileModeWrite)) {
        throwCompositeMapException(kWriterOpenFailed);
    }
    // saveToStream runs the map checks again before it writes the header.
    impl_->saveToStream(file, map);
    // Writes may only have reached the file's buffer, so the close result decides whether the save
    // succeeded.
    if (!file.closeChecked()) {
        throwCompositeMapException(kWriterWriteFailed);
    }
}

template <typename Path>
bool CompositeMapWriter::saveFileReporting_(std::string& error, const Path& path,
                                            const CompositeMap& map) {
    // On refusal, error already holds the failure's text.
    if (!mapPassesPreWriteChecks(error, *impl_, map)) {
        return false;
    }
    system::io::FileStream file;
    if (!file.open(path, system::io::OpenFileModeWrite)) {
        error = kWriterOpenFailed;
        return false;
    }
    // On success doSaveToStream_ has cleared error, so a true return comes with an empty error.
    if (!doSaveToStream_(error, file, map)) {
        return false;
    }
    // A close failure replaces the cleared error with the write-failure text.
    if (!file.closeChecked()) {
        error = kWriterWriteFailed;
        return false;
    }
    return true;
}

}  // namespace vexa::robot_platforms::objects
