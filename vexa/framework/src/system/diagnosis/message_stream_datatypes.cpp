/*
 * Turns a C++ type into the type name that a stream description carries, and gives the description
 * its binary form. getTypeName checks a fixed table of integer and string types first and
 * demangles only the types outside that table. The description serializer writes and reads its
 * three fields in one order, so the reader gets back what the writer put.
 */
#include "system/diagnosis/message_stream_datatypes.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "system/diagnosis/serializer.h"

namespace vexa::system::diagnosis {

namespace detail {

namespace {

void erase_all(std::string& text, const std::string& piece) {
    // After an erase, the text that followed the piece has moved to `at`, so the search resumes
    // there rather than past it.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) {
        text.erase(at, piece.size());
    }
}

std::string demangled_name(const std::type_index& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, which is released here through std::free. A
    // nonzero status or a null result falls back to the raw type.name().
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

std::string getTypeName(const std::type_index& type) {
    static const struct {
        std::type_index type;
        const char* name;
    } kNames[] = {
        {typeid(unsigned char), "u8"},
        {typeid(unsigned short), "u16"},
        {typeid(unsigned int), "u32"},
        {typeid(unsigned long), "u64"},
        {typeid(signed char), "s8"},
        {typeid(short), "s16"},
        {typeid(int), "s32"},
        {typeid(long), "s64"},
        {typeid(std::string), "string"},
    };
    for (const auto& entry : kNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    std::string name = demangled_name(type);
    // Keywords go before blanks: removing blanks first would leave "structFoo", with no keyword
    // left to match.
    for (const char* keyword : {"class ", "struct ", "enum "}) {
        erase_all(name, keyword);
    }
    erase_all(name, " ");
    return name;
}

}  // namespace detail

namespace serialization {

void Serializer<diagnosis::detail::StreamDescription>::read(
    io::IStream& stream, diagnosis::detail::StreamDescription& value) {
    Serializer<uint8_t>::read(stream, value.id);
    Serializer<std::string>::read(stream, value.topic);
    Serializer<std::string>::read(stream, value.typeName);
}

void Serializer<diagnosis::detail::StreamDescription>::write(
    io::IStream& stream, const diagnosis::detail::StreamDescription& value) {
    Serializer<uint8_t>::write(stream, value.id);
    Serializer<std::string>::write(stream, value.topic);
    Serializer<std::string>::write(stream, value.typeName);
}

}  // namespace serialization

}  // namespace vexa::system::diagnosis
