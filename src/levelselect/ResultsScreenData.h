#pragma once

#include <optional>
#include <string>

// One page of the fact viewer: the molecule id (or ids joined by ".") the
// card names, none for a fact without a title; the formula after it; and the
// fact's text id.
struct ResultsScreenData {
    ResultsScreenData(const std::optional<std::string>& moleculeFormula,
                      const std::optional<std::string>& moleculeName, const std::string& fact)
        : moleculeName(moleculeName), moleculeFormula(moleculeFormula), fact(fact) {}

    std::optional<std::string> moleculeName;
    std::optional<std::string> moleculeFormula;
    std::string fact;
};
