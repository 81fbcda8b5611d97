// An ordered map from keys to values of any type, each entry owning one value behind a type-erased
// holder. A typed lookup sees an entry only when it holds exactly the asked type (compared by type
// name, so that a value stored by one library is found by another), so one name can be reused for
// a value of another type by replacing the entry.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <typeinfo>
#include <utility>

namespace vexa::system {

template <typename Key>
class GenericMap {
public:
    class abs_holder {
    public:
        virtual ~abs_holder() = default;
        // The address of the held value.
        virtual void* pointer() = 0;
        virtual const std::type_info& datatype() const = 0;
        // A new holder with a copy of the value.
        virtual abs_holder* clone() const = 0;
    };

    template <typename V>
    class holder : public abs_holder {
    public:
        explicit holder(V value) : value_(std::move(value)) {}
        void* pointer() override { return &value_; }
        const std::type_info& datatype() const override { return typeid(V); }
        abs_holder* clone() const override { return new holder<V>(value_); }

    private:
        V value_;
    };

    GenericMap() = default;
    GenericMap(const GenericMap& other) {
        for (const auto& entry : other.entries_) {
            entries_.emplace(entry.first, std::unique_ptr<abs_holder>(entry.second->clone()));
        }
    }
    GenericMap& operator=(const GenericMap& other) {
        GenericMap copy(other);
        entries_.swap(copy.entries_);
        return *this;
    }

    // The value under `key` when it is a V, otherwise null.
    template <typename V>
    V* find(const Key& key) {
        const auto entry = entries_.find(key);
        if (entry == entries_.end() ||
            std::strcmp(entry->second->datatype().name(), typeid(V).name()) != 0) {
            return nullptr;
        }
        return static_cast<V*>(entry->second->pointer());
    }

    bool contains(const Key& key) const { return entries_.count(key) != 0; }

    // Stores `value` under `key`, destroying whatever the entry held before.
    template <typename V>
    V& set(const Key& key, V value) {
        std::unique_ptr<abs_holder>& slot = entries_[key];
        slot.reset();
        slot.reset(new holder<V>(std::move(value)));
        return *static_cast<V*>(slot->pointer());
    }

    void erase(const Key& key) { entries_.erase(key); }
    std::size_t size() const { return entries_.size(); }

private:
    std::map<Key, std::unique_ptr<abs_holder>> entries_;
};

}  // namespace vexa::system
