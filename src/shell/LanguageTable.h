#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/OrderedMap.h"

// The reader of the language table, "text/language.txt": one row per
// line, cells split at TAB, the first cell the string id and each further
// cell the text in one language. A "|" in a text is a line break; an empty
// cell takes the first language's text and counts as missing. Lines with
// an empty id (blank lines included) are skipped; a later row with the same
// id replaces the earlier one. Every text is accepted: nothing here fails.
class LanguageTable {
public:
    using Rows = OrderedMap<std::string, std::vector<std::string>>;

    struct Result {
        Rows rows;
        // What the loading has to say, in file order: the widest row so far
        // ("Found n localisations on line ID") and rows with empty cells
        // ("Missing n localisations for string ID ID").
        std::vector<std::string> notes;
    };

    static Result read(const std::string& text);

    // `text` with each given argument in place of every "$1" to "$4", in that
    // order. An absent argument keeps its placeholder; an argument may hold
    // a later placeholder, which is then replaced in turn, but never one it
    // has itself just filled in.
    static std::string fill(std::string text, const std::array<std::optional<std::string>, 4>& arguments);

    static void replaceAll(std::string& text, const std::string& what, const std::string& with);
};
