/*
 * Keeps fields in a plain list searched from the front, bypassing the property table, so names can
 * be added at run time and keep their order.
 */
#include "engine/Record.h"

namespace net::reruveruz {

Record::Record(std::initializer_list<std::pair<std::string, Dynamic>> fields) {
    // A name given twice keeps its first position but takes the last value.
    for (const auto& f : fields) setProperty(f.first, f.second);
}

Dynamic Record::getProperty(std::string_view name) {
    for (const auto& f : fields_)
        if (f.first == name) return f.second;
    return {};
}

bool Record::setProperty(std::string_view name, const Dynamic& value) {
    for (auto& f : fields_)
        if (f.first == name) {
            f.second = value;
            return true;
        }
    fields_.emplace_back(std::string(name), value);
    return true;
}

// Tells a field that holds null from an absent one, which getProperty cannot.
bool Record::hasProperty(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.first == name) return true;
    return false;
}

std::vector<std::string> Record::propertyNames() const {
    std::vector<std::string> out;
    out.reserve(fields_.size());
    for (const auto& f : fields_) out.push_back(f.first);
    return out;
}

} // namespace net::reruveruz
