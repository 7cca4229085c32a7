#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

// A map that iterates in the order its keys were first added. The registry
// uses it wherever a lookup is also walked (doors, molecule tables), so that
// walks follow the order of the file they were read from rather than a
// hash order.
template <class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    V* find(const K& key) {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* find(const K& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool contains(const K& key) const { return index_.count(key) != 0; }

    // The value under the key; a missing key is added at the end with a
    // default value.
    V& operator[](const K& key) {
        const auto it = index_.find(key);
        if (it != index_.end()) {
            return entries_[it->second].second;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, V{});
        return entries_.back().second;
    }

    // Replaces the value of a known key in place, or adds the key at the end.
    void set(const K& key, V value) { (*this)[key] = std::move(value); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<K, std::size_t> index_;
};
