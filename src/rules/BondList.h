#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

namespace rules {

// One atom's bonds: the partner's id once per bond, so a double bond lists
// the partner twice. The order matters: partners are pulled, and rings
// walked, in this order. An atom never holds more bonds than it has
// electrons (six at most), so the list lives inline and copies of a state
// allocate nothing.
class BondList {
public:
    static constexpr int CAPACITY = 8;

    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int operator[](int i) const { return ids_[i]; }
    const std::uint8_t* begin() const { return ids_.data(); }
    const std::uint8_t* end() const { return ids_.data() + size_; }

    void push_back(int id) {
        if (size_ == CAPACITY) throw std::length_error("an atom cannot hold more bonds");
        ids_[size_++] = static_cast<std::uint8_t>(id);
    }

    void clear() { size_ = 0; }

    // Removes the first entry of the partner; false when it is not there.
    bool removeFirst(int id) {
        for (int i = 0; i < size_; ++i) {
            if (ids_[i] == id) {
                for (int j = i + 1; j < size_; ++j) ids_[j - 1] = ids_[j];
                --size_;
                return true;
            }
        }
        return false;
    }

    int count(int id) const {
        int n = 0;
        for (int i = 0; i < size_; ++i) n += ids_[i] == id;
        return n;
    }

    bool contains(int id) const { return indexOf(id) >= 0; }

    int indexOf(int id, int from = 0) const {
        for (int i = from; i < size_; ++i)
            if (ids_[i] == id) return i;
        return -1;
    }

    bool operator==(const BondList& other) const {
        if (size_ != other.size_) return false;
        for (int i = 0; i < size_; ++i)
            if (ids_[i] != other.ids_[i]) return false;
        return true;
    }

private:
    std::array<std::uint8_t, CAPACITY> ids_{};
    std::uint8_t size_ = 0;
};

} // namespace rules
