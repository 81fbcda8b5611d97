// Builds the expected bytes of a binary form field by field, in little-endian order, so a test
// states a layout as a readable list of typed fields instead of a wall of hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace vexa::test {

class ByteBuilder {
public:
    // Any integer or floating-point field in its own width.
    template <typename T>
    ByteBuilder& add(T value) {
        static_assert(std::is_arithmetic<T>::value, "fixed-size numbers only");
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        // Tests run on little-endian hosts only; the loop keeps the intent visible.
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bytes_.push_back(raw[i]);
        }
        return *this;
    }

    // A 32-bit count followed by the bytes: the framework's string and byte-vector form.
    ByteBuilder& counted(const std::string& text) {
        add(static_cast<std::uint32_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    ByteBuilder& counted(const std::vector<std::uint8_t>& data) {
        add(static_cast<std::uint32_t>(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }

    ByteBuilder& raw(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vexa::test
