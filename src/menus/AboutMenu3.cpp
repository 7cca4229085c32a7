#include "menus/AboutMenu3.h"

#include <algorithm>

#include "data/LevelText.h"
#include "shell/Language.h"
#include "menus/MainMenu.h"
#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "shell/G.h"
#include "shell/Navigation.h"
#include "shell/Trace.h"

namespace {

const char* const SCIENCE_AUTHORS = "Dr. Maren Holt\nDr. Teodor Lukic\nAnneke de Waal\nRavi Chandran\nSolveig Berg";

// Lines [from, to) joined with line breaks; past the end counts as none.
std::string joinRange(const std::vector<std::string>& lines, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < std::min(to, lines.size()); ++i)
        text += (i > from ? "\n" : "") + lines[i];
    return text;
}

} // namespace

std::vector<std::string> AboutMenu3::readPeople() {
    std::vector<std::string> lines;
    try {
        lines = LevelText::split(LevelText::unifyLineEnds(platform::Assets::getText(PEOPLE_filename)), "\n");
    } catch (const platform::Error& e) {
        // The page still stands, thanking the one name it knows.
        Trace::line("AboutMenu3.readPeople", e.what());
    }
    // The last name thanks every player, in the player's language.
    lines.push_back(Language::getString("ABOUT_EVERYONE"));
    return lines;
}

AboutMenu3::AboutMenu3(MainMenu& menu) {
    parent = &menu;
    contentStartY = menu.titleFoot() - 15;

    const std::vector<std::string> people = readPeople();
    const size_t n = (people.size() + 2) / 3;

    addOption(Language::getString("CREDITS_SCIENCEFACTS"), nullptr, 0.34);
    addOption(SCIENCE_AUTHORS, nullptr, 0.255);
    addOption(Language::getString("ABOUT_THANKS"), nullptr, 0.34);
    auto first = addOption(joinRange(people, 0, n), nullptr, 0.255, "left");
    addOption("", nullptr, 1);
    if (!G::isMobile)
        addOption(Language::getString("MENU_BACK"), [] { Navigation::back(); }, 0.425);
    // The other two columns stand beside the first, out of the layout.
    endColumn();

    auto second = addOption(joinRange(people, n, 2 * n), nullptr, 0.255, "left");
    auto third = addOption(joinRange(people, 2 * n, people.size()), nullptr, 0.255, "left");
    for (const auto& column : {second, third})
        content->addChild(column);
    columns_ = {first, second, third};
}

void AboutMenu3::layOut() {
    MenuOptions::layOut();
    placeColumns();
}

void AboutMenu3::placeColumns() {
    const auto& [first, second, third] = columns_;
    second->setY(first->y());
    third->setY(first->y());
    // Four equal gaps: the margins and the two between the columns.
    const double gap = (G::LAYOUT_SIZE - first->width() - second->width() - third->width()) * 0.25;
    first->setX(gap);
    second->setX(first->x() + first->width() + gap);
    third->setX(second->x() + second->width() + gap);
}
