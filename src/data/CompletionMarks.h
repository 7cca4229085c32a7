#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

// Completion marks of a save slot, keyed by level identity. A non-zero value
// marks the level completed (an auto-played level is marked 1, a played one
// true, which is also 1 here).
//
// Every change gives the marks a new stamp, never handed out before, so two
// sets of marks with one stamp hold the same marks. A question asked every
// frame (do the bonus levels show?) keeps its answer until the stamp moves.
class CompletionMarks {
public:
    using Map = std::map<std::string, int>;
    using value_type = Map::value_type;
    using const_iterator = Map::const_iterator;
    using iterator = const_iterator;

    CompletionMarks() = default;
    CompletionMarks(std::initializer_list<value_type> marks) : marks_(marks) {}

    // A copy holds the same marks, so it keeps the stamp; what is left of
    // moved-from marks takes a new one.
    CompletionMarks(const CompletionMarks&) = default;
    CompletionMarks& operator=(const CompletionMarks&) = default;
    CompletionMarks(CompletionMarks&& other) noexcept : marks_(std::move(other.marks_)), stamp_(other.stamp_) {
        other.stamp_ = nextStamp();
    }
    CompletionMarks& operator=(CompletionMarks&& other) noexcept {
        if (this != &other) {
            marks_ = std::move(other.marks_);
            stamp_ = other.stamp_;
            other.stamp_ = nextStamp();
        }
        return *this;
    }

    const_iterator begin() const { return marks_.begin(); }
    const_iterator end() const { return marks_.end(); }
    const_iterator find(const std::string& identity) const { return marks_.find(identity); }
    std::size_t count(const std::string& identity) const { return marks_.count(identity); }
    std::size_t size() const { return marks_.size(); }
    bool empty() const { return marks_.empty(); }

    // The mark of a level, made 0 if it had none. The stamp moves at once, so
    // write through the reference before anything reads the marks again.
    int& operator[](const std::string& identity) {
        stamp_ = nextStamp();
        return marks_[identity];
    }

    // Whether the level is completed in this slot: marked, and not with 0.
    bool isCompleted(const std::string& identity) const {
        const auto it = marks_.find(identity);
        return it != marks_.end() && it->second != 0;
    }
    // Marks the level completed.
    void markCompleted(const std::string& identity) { (*this)[identity] = 1; }
    // Turns a completed level back to open, any other to completed.
    void toggleCompleted(const std::string& identity) {
        int& mark = (*this)[identity];
        mark = mark != 0 ? 0 : 1;
    }

    void clear() {
        stamp_ = nextStamp();
        marks_.clear();
    }

    std::uint64_t stamp() const { return stamp_; }

    bool operator==(const CompletionMarks& other) const { return marks_ == other.marks_; }

private:
    static std::uint64_t nextStamp();

    Map marks_;
    std::uint64_t stamp_ = nextStamp();
};
