#include "menus/AboutMenu2.h"

#include <algorithm>

#include "shell/Language.h"
#include "menus/MainMenu.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "shell/G.h"
#include "shell/Navigation.h"

namespace {

const std::string COMPANY = "Tessary Studios";

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Byte offset of every character of a UTF-8 text, and the text's size at
// the end.
std::vector<size_t> characterStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if (!continuation(static_cast<unsigned char>(text[i])))
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

using CreditGroup = AboutMenu2::CreditGroup;

std::vector<CreditGroup> teamCredits() {
    auto s = [](const char* id) { return Language::getString(id); };
    return {
        {{s("TESSARY_LSLD_1"), s("TESSARY_LSLD_2")}, {"Odile Marchetti"}},
        {{s("TESSARY_HOD")}, {"Bastian Kroll"}},
        {{s("TESSARY_LOCM")}, {"Ines Valcourt"}},
        {{s("TESSARY_LOCTM")}, {"Tomasz Wierzba"}},
        {{s("TESSARY_LOCPM")}, {"Clara Ibsen"}},
        {{s("TESSARY_FR")}, {"Mathis Duret"}},
        {{s("TESSARY_IT")}, {"Chiara Bellandi"}},
        {{s("TESSARY_DE")}, {"Lukas Hellwig"}},
        {{s("TESSARY_ES")}, {"Lucía Ferrandis"}},
        {{s("TESSARY_BR")}, {"Rafael Moura", "Beatriz Lacerda", "Caio Tavares"}},
        {{s("TESSARY_JA")}, {AboutMenu2::JAPANESE_NAME + " (\u5CA1\u672C\u308A\u3093)"}},
        {{s("TESSARY_KO")}, {"Min-seo Park"}},
        {{s("TESSARY_RU")}, {"Darya Sokolova"}},
        {{s("TESSARY_ZH_T")}, {"Lin Yu-ting"}},
        {{s("TESSARY_ZH_S")}, {"Zhou Hao", "Chen Xiaoyu"}},
    };
}

// The groups through German's translator stand in the left column, the rest
// in the middle one.
constexpr size_t LEFT_GROUPS = 8;

// Each column starts with an empty line and has an empty line between its
// groups.
std::pair<std::vector<std::string>, std::vector<std::string>> creditColumns() {
    const std::vector<CreditGroup> groups = teamCredits();
    std::vector<std::string> left{""}, middle{""};
    for (size_t i = 0; i < groups.size(); ++i) {
        std::vector<std::string>& column = i < LEFT_GROUPS ? left : middle;
        if (column.size() > 1)
            column.push_back("");
        column.insert(column.end(), groups[i].headings.begin(), groups[i].headings.end());
        column.insert(column.end(), groups[i].names.begin(), groups[i].names.end());
    }
    return {left, middle};
}

std::vector<std::string> testers() {
    return {"",
            "Amara Osei", "Benedikt Rau", "Camille Noor", "Dario Pace", "Eun-ji Han",
            "Fabian Lenz", "Greta Solberg", "Hiro Tanabe", "Ilse Vos", "Jonas Brandt",
            "Kaja Mlinar", "Leon Aubert", "Mira Castell", "Noel Fenwick"};
}

} // namespace

std::vector<AboutMenu2::CreditGroup> AboutMenu2::creditGroups() { return teamCredits(); }

std::vector<std::string>& AboutMenu2::linebreakList(std::vector<std::string>& list) {
    constexpr size_t LONG = 36;
    constexpr size_t LAST_SPACE = 35;
    constexpr size_t FIRST_SPACE = 15;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string entry = list[i];
        const std::vector<size_t> starts = characterStarts(entry);
        const size_t length = starts.size() - 1;
        if (length < LONG)
            continue;
        for (size_t p = LAST_SPACE; p >= FIRST_SPACE; --p) {
            if (entry[starts[p]] != ' ')
                continue;
            list[i] = entry.substr(0, starts[p]);
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, "  " + entry.substr(starts[p] + 1));
            ++i; // the continuation is not split again
            break;
        }
        // An entry without such a space stays whole; the next entry is
        // still examined.
    }
    return list;
}

AboutMenu2::AboutMenu2(MainMenu& menu) {
    parent = &menu;
    contentStartY = menu.titleFoot() - 15;

    auto [left, middle] = creditColumns();
    const std::string code = Language::getLanguageCode(Language::getLanguageIndex());
    double s = 0.58;
    if (code == "de" || code == "it") {
        // The longest role names of these languages would not fit.
        s = 0.55;
        linebreakList(left);
        linebreakList(middle);
    } else if (code == "pt_BR") {
        s = 0.55;
    }

    // The 25 lines of the left column are taller than the room below the
    // title in the fonts with the tallest lines: the page then shrinks
    // until every column ends above the back row and the back row inside
    // the square.
    const double room = G::LAYOUT_SIZE - std::floor(contentStartY + 0.5);
    Rows rows = addRows(s, left, middle);
    for (int tries = 0; !fits(rows, room) && tries < MAX_SHRINKS; ++tries) {
        items.clear();
        buttons.clear();
        callbacks.clear();
        rows = addRows(s *= SHRINK, left, middle);
    }
    // The rows after this are placed by hand beside the left column.
    endColumn();

    columns_ = rows;
    const auto& leftText = rows.left;
    const auto& middleText = rows.middle;
    const auto& rightText = rows.right;
    items.push_back(middleText);
    content->addChild(middleText);
    // Level with the header's second line.
    testersHeading_ = addOption("\n" + Language::getString("ABOUT_LOCALISATION_TEST"), nullptr, s * 0.5, "left");
    content->addChild(testersHeading_);
    items.push_back(rightText);
    content->addChild(rightText);

    for (const auto& column : {leftText, middleText}) {
        auto* field = dynamic_cast<platform::TextField*>(column.get());
        if (!field)
            continue;
        const std::string& text = field->text();
        if (const size_t at = text.find(JAPANESE_NAME); at != std::string::npos) {
            // In characters: the four inside the parentheses after the name.
            const std::vector<size_t> starts = characterStarts(text.substr(0, at));
            const int k = static_cast<int>(starts.size()) - 1;
            platform::TextFormat japanese;
            japanese.font = Language::getFontJP();
            field->setTextFormat(japanese, k + 13, k + 17);
        }
    }
}

void AboutMenu2::layOut() {
    MenuOptions::layOut();
    placeColumns();
}

void AboutMenu2::placeColumns() {
    const auto& [header, leftText, middleText, rightText] = columns_;
    const auto& testersHeading = testersHeading_;
    middleText->setY(leftText->y());
    rightText->setY(leftText->y());
    testersHeading->setY(header->y());
    // Four equal gaps: the margins and the two between the columns. The
    // testers' heading stands over their column and may be the wider of
    // the two: where the column's width alone would run the heading past
    // the window's right edge (a window no wider than the square), the
    // heading's width counts instead.
    const double wL = leftText->width();
    const double wM = middleText->width();
    auto place = [&](double wR) {
        const double gap = (G::LAYOUT_SIZE - wL - wM - wR) * 0.25;
        leftText->setX(gap);
        middleText->setX(leftText->x() + wL + gap);
        rightText->setX(middleText->x() + wM + gap);
        header->setX((leftText->x() + middleText->x() + wM) * 0.5 - header->width() * 0.5);
        testersHeading->setX(rightText->x());
    };
    place(rightText->width());
    if (testersHeading->x() + testersHeading->width() > G::layoutLeft() + G::layoutWidth() - MARGIN)
        place(std::max(rightText->width(), testersHeading->width()));
}

AboutMenu2::Rows AboutMenu2::addRows(double s, const std::vector<std::string>& left,
                                     const std::vector<std::string>& middle) {
    Rows rows;
    rows.header = addOption(Language::getString("TESSARY_LOC") + "\n" + COMPANY, nullptr, s * 0.5);
    rows.left = addOption(joinLines(left), nullptr, s * 0.4, "left");
    addOption("", nullptr, 1);
    if (!G::isMobile)
        addOption(Language::getString("MENU_BACK"), [] { Navigation::back(); }, s * 0.5);
    else
        addOption(Language::getString("MENU_MOREGAMES"), [this] { gotoMoreGames(); }, s * 0.5);
    // Made now so that their heights count; they join the rows after the
    // layout.
    rows.middle = G::makeText(joinLines(middle), 50 * s * 0.4, Language::getFontThin(), TEXT_COLOR, std::nullopt,
                              "left");
    rows.right = G::makeText(joinLines(testers()), 50 * s * 0.4, Language::getFontThin(), TEXT_COLOR, std::nullopt,
                             "left");
    return rows;
}

bool AboutMenu2::fits(const Rows& rows, double room) const {
    // The framework's layout: two gaps above the first row, one between
    // rows, two below the last.
    double heights = 0;
    for (const Row& row : items)
        heights += row->height();
    const double gap = (room - heights) / (static_cast<double>(items.size()) + 3);
    if (gap < MIN_GAP)
        return false;
    // The columns beside the left one stand at its top and must end above
    // the back row, which follows the left column and the spacer.
    const double spacer = items[2]->height();
    const double below = rows.left->height() + gap + spacer + gap;
    return rows.middle->height() <= below && rows.right->height() <= below;
}

void AboutMenu2::gotoMoreGames() {}

void AboutMenu2::gotoMainMenu() {
    if (!parent)
        return;
    if (!parent->stack.empty())
        parent->stack.pop_back();
    parent->back();
}
