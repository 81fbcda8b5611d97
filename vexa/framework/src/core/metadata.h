// An open set of named properties riding along with points of interest, docks, areas and map
// layers: a string-to-string dictionary whose typed setters store each value as its compact JSON
// text (line feed included) and whose typed getters parse it back.
#pragma once

#include <map>
#include <string>
#include <type_traits>

namespace vexa::core {

class Metadata {
public:
    using Dictionary = std::map<std::string, std::string>;

    const Dictionary& dict() const { return dict_; }
    Dictionary& dict() { return dict_; }

    void set(const std::string& key, const std::string& value);
    // Leaves `value` unchanged when the key is absent.
    bool tryGet(const std::string& key, std::string& value) const;
    // An absent key gives the empty text.
    const std::string& get(const std::string& key) const;

    // Available for std::uint32_t, std::int32_t and Eigen::Vector3f. Texts go to the string
    // overload, which stores them unchanged.
    template <typename T,
              typename = std::enable_if_t<!std::is_convertible_v<const T&, std::string>>>
    void set(const std::string& key, const T& value);
    // Available for std::uint32_t and std::int32_t. False for an absent key, a text that is no
    // JSON document and a value the JSON library cannot convert to T; `value` is written only on
    // success.
    template <typename T,
              typename = std::enable_if_t<!std::is_convertible_v<const T&, std::string>>>
    bool tryGet(const std::string& key, T& value) const;

    bool operator==(const Metadata& other) const { return dict_ == other.dict_; }

private:
    Dictionary dict_;
};

}  // namespace vexa::core
