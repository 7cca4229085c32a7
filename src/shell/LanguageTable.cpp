/*
 * Turns the tab-separated text of the language table into ordered rows and puts arguments into the
 * texts taken from them. read() unifies the line ends, splits lines and then cells, and returns
 * the rows together with its notes instead of printing them. fill() works on one text at a time;
 * both build on replaceAll(), and no state is kept between calls.
 */
#include "shell/LanguageTable.h"

namespace {

// Gives one part more than there are separators, so empty text yields one empty part; read()
// relies on this when it takes cells[0].
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

} // namespace

void LanguageTable::replaceAll(std::string& text, const std::string& what, const std::string& with) {
    if (what.empty())
        return;
    std::string::size_type at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        at += with.size(); // a replacement holding its own placeholder is not expanded again
    }
}

LanguageTable::Result LanguageTable::read(const std::string& text) {
    std::string unified = text;
    replaceAll(unified, "\r\n", "\n");
    replaceAll(unified, "\r", "\n");
    Result result;
    std::size_t widest = 0;
    for (const std::string& line : split(unified, '\n')) {
        std::vector<std::string> cells = split(line, '\t');
        const std::string& id = cells[0];
        if (id.empty())
            continue;
        if (cells.size() > widest) {
            widest = cells.size();
            result.notes.push_back("Found " + std::to_string(cells.size() - 1) + " localisations on line " + id);
        }
        std::vector<std::string> texts;
        texts.reserve(cells.size() - 1);
        int missing = 0;
        for (std::size_t i = 1; i < cells.size(); ++i) {
            std::string t = std::move(cells[i]);
            replaceAll(t, "|", "\n");
            if (t.empty()) {
                ++missing;
                // A row with the texts "Play", empty, "Spiel" is stored as "Play", "Play", "Spiel"
                // with one missing. An empty first text has nothing to copy and stays empty.
                if (!texts.empty())
                    t = texts[0];
            }
            texts.push_back(std::move(t));
        }
        if (missing > 0)
            result.notes.push_back("Missing " + std::to_string(missing) + " localisations for string ID " + id);
        result.rows.set(id, std::move(texts));
    }
    return result;
}

// Arguments go in by rising number: "$1 of $2" with "$2" and "5" becomes "$2 of $2", then "5 of
// 5".
std::string LanguageTable::fill(std::string text, const std::array<std::optional<std::string>, 4>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (arguments[i])
            replaceAll(text, "$" + std::to_string(i + 1), *arguments[i]);
    return text;
}
