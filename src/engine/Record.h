#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace net::reruveruz {

// An anonymous object: named fields in the order they were first written.
// Tween targets and options, and other records handed around by name, are
// Records. Writing a name it lacks adds that field.
class Record : public Object {
public:
    Record() = default;
    Record(std::initializer_list<std::pair<std::string, Dynamic>> fields);
    static std::shared_ptr<Record> make(std::initializer_list<std::pair<std::string, Dynamic>> fields) {
        return std::make_shared<Record>(fields);
    }

    Dynamic getProperty(std::string_view name) override;
    bool setProperty(std::string_view name, const Dynamic& value) override;
    bool hasProperty(std::string_view name) const override;
    std::vector<std::string> propertyNames() const override;

private:
    std::vector<std::pair<std::string, Dynamic>> fields_;
};

} // namespace net::reruveruz
