#pragma once

#include <memory>
#include <string>
#include <vector>

#include "menus/MenuOptions.h"

namespace platform {
class TextField;
}

class MainMenu;

// The localisation page of the about entry: the localisation team by role
// and language in two columns under the company's name, and the testers in
// a third.
class AboutMenu2 : public MenuOptions {
public:
    explicit AboutMenu2(MainMenu& parent);

    // Touch devices only; the desktop has no store page to open.
    void gotoMoreGames();
    void gotoMainMenu();

    // Splits, in place, every entry of 36 characters or more at its last
    // space among characters 15 to 35; the rest goes on the next line,
    // indented by two spaces. Characters are counted, not bytes.
    static std::vector<std::string>& linebreakList(std::vector<std::string>& list);

    // One credit of the localisation team: a role or language heading (one
    // or two localised lines) and its people.
    struct CreditGroup {
        std::vector<std::string> headings;
        std::vector<std::string> names;
    };
    // The team in credit order. The credits roll names the same people.
    static std::vector<CreditGroup> creditGroups();

    // The Japanese translator's name in Latin letters; the four Japanese
    // characters after it, in parentheses, are set in a Japanese font.
    static inline const std::string JAPANESE_NAME = "Rin Okamoto";

    // Never set on this page.
    std::shared_ptr<platform::TextField> version;

    void layOut() override;

private:
    struct Rows {
        std::shared_ptr<platform::TextField> header;
        std::shared_ptr<platform::TextField> left;
        std::shared_ptr<platform::TextField> middle;
        std::shared_ptr<platform::TextField> right;
    };
    // Each try at fitting the page makes its rows this much smaller.
    static constexpr double SHRINK = 0.95;
    static constexpr int MAX_SHRINKS = 12;
    // The least room between rows, in square units.
    static constexpr double MIN_GAP = 4;

    // The header, the left column, the spacer and the way out (laid out by
    // the framework), and the middle and right columns (placed by hand).
    Rows addRows(double s, const std::vector<std::string>& left, const std::vector<std::string>& middle);
    bool fits(const Rows& rows, double room) const;
    // The middle and right columns and the testers' heading beside the
    // laid-out column, with four equal gaps across the square.
    void placeColumns();

    Rows columns_;
    std::shared_ptr<platform::TextField> testersHeading_;
};
