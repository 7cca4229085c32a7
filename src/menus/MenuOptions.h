#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/World.h"
#include "shell/G.h"

namespace platform {
class DisplayObject;
class Sprite;
class TextField;
} // namespace platform

namespace net::reruveruz {
class Tween;
}

class MainMenu;
class MenuOptions;
class SettingsSlider;

// What a row runs when it is chosen: a function, another list to open on
// top of this one, or nothing (slider rows).
struct MenuCallback {
    MenuCallback() = default;
    MenuCallback(std::nullptr_t) {}
    template <class F, std::enable_if_t<std::is_invocable_v<F&>, int> = 0>
    MenuCallback(F f) : function(std::move(f)) {}
    template <class List>
    MenuCallback(std::shared_ptr<List> list) : menu(std::move(list)) {}

    // A list made when it is first opened, then kept: the title screen
    // shows sooner without the pages nobody has opened yet.
    template <class Make>
    static MenuCallback later(Make make) {
        MenuCallback callback;
        callback.later_ = std::make_shared<Later>();
        callback.later_->make = [make = std::move(make)]() -> std::shared_ptr<MenuOptions> { return make(); };
        return callback;
    }

    bool empty() const { return !function && !menu && !later_; }
    // The list it opens (made now if it is made later), or null.
    std::shared_ptr<MenuOptions> list() const {
        if (menu || !later_) return menu;
        if (!later_->made) later_->made = later_->make();
        return later_->made;
    }

    std::function<void()> function;
    std::shared_ptr<MenuOptions> menu;

private:
    struct Later {
        std::function<std::shared_ptr<MenuOptions>()> make;
        std::shared_ptr<MenuOptions> made;
    };
    std::shared_ptr<Later> later_;
};

// One option list of the title screen: a column of text rows and slider
// rows on the layout square, a selection moved with the
// direction inputs (with key repeat) under an orange highlight bar that
// glides from row to row, and staggered fades in and out. A list is a
// world only to own a tween list and the update and render hooks; the
// main menu world shows it, advances it and stacks it, and it is never the
// engine's current world.
class MenuOptions : public net::reruveruz::World, public std::enable_shared_from_this<MenuOptions> {
public:
    using Row = std::shared_ptr<platform::DisplayObject>;

    static constexpr uint32_t TEXT_COLOR = 0x202020;
    static constexpr uint32_t HIGHLIGHT_COLOR = 0xE79730;
    // The least room, in list units, between a row (or the bar on it) and
    // its neighbours, the title and the square's bottom edge.
    static constexpr double MARGIN = 6;
    // The highlight bar is this much wider than its row on every side.
    static constexpr double BAR_PAD = 5;
    // Rows are never set smaller than this to make room.
    static constexpr double MIN_ROW_SCALE = 0.5;

    MenuOptions();
    ~MenuOptions() override;

    // A text row (size 50 × scale, the thin font). With a callback it can
    // be selected; without one it is a title or an information line.
    std::shared_ptr<platform::TextField> addOption(const std::string& text, MenuCallback callback = nullptr,
                                                   double scale = 1, const std::string& align = "center");
    std::shared_ptr<SettingsSlider> addSlider(const std::string& label, double value, double scale = 1);

    // Attaches the list to a main menu and fades its rows in one after the
    // other; `delay` in updates, `scale` slows the stagger down.
    void fadeIn(MainMenu& parent, std::function<void()> callback = nullptr, double delay = 0, double scale = 1);
    virtual void fadeOut(std::function<void()> callback = nullptr, int delay = 0);
    // Lays the list out for the window as it is now and readies it: the
    // rows' places, the selection under the bar. Runs once per list, when
    // it first shows.
    void doLayout();
    // The rows added so far make the column the layout places; rows added
    // after this stand beside it, placed by the list itself (answers side
    // by side, columns of names). Without it the column is every row there
    // is when the list is first laid out.
    void endColumn();
    // Places the column of rows on the layout square for the window as it
    // is now, from the sizes and places the rows were made with: rows too
    // wide for the window are set smaller to fit it across, and all of them
    // smaller when they leave too little room between them. Whatever window
    // the list was laid out in before, it then shows what a list made in
    // this one shows. Lists that place rows beside the column (answers side
    // by side, columns of names) place them again after it.
    virtual void layOut();
    void doCallback(int index);
    // A pointer press on a row selects and runs it (touch input).
    void checkClick();
    void unbusy();

    void update() override;
    void render() override;

protected:
    // Sets `row` smaller to fit across the window with a margin, and the
    // padding of its bar when it has one. Does nothing to a row that fits.
    void shrinkToWindow(const Row& row);

public:
    std::vector<Row> items;
    std::vector<Row> buttons;
    std::vector<MenuCallback> callbacks;
    int selected = 0;
    double highlight = 0;
    std::shared_ptr<net::reruveruz::Tween> highlightTween;
    int highlightFrom = 0;
    int highlightTo = 0;
    std::vector<std::shared_ptr<net::reruveruz::Tween>> activeTweens;
    // The main menu showing the list. It owns the list, so it outlives it
    // while the list is shown.
    MainMenu* parent = nullptr;
    bool ready = false;
    bool sideways = false;
    int sidewaysFrom = 0;
    int framesSincePress = 0;
    bool busy = false;
    std::shared_ptr<platform::Sprite> content;
    double contentStartY = 0;

    // Key repeat of a held direction: the first repeat after this many
    // updates, the second at REPEAT_SECOND, then every REPEAT_EVERY.
    static constexpr int REPEAT_FIRST = 16;
    static constexpr int REPEAT_SECOND = 25;
    static constexpr int REPEAT_EVERY = 7;

private:
    struct HighlightBar {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        double alpha = 0;
        bool operator==(const HighlightBar&) const = default;
    };
    // What the list's graphics show: the bar drawn last, or nothing
    // (engaged with no bar); disengaged before the first render.
    std::optional<std::optional<HighlightBar>> drawnBar_;
    // Whether a slider row was ever added: only then are rows asked
    // whether they are sliders each update.
    bool hasSliders_ = false;
    // The column the layout places, with each row's height above its place
    // and its scale as the row was made: a layout starts from them.
    struct MadeRow {
        Row row;
        double y = 0;
        double scaleX = 1;
        double scaleY = 1;
    };
    std::vector<MadeRow> column_;

    // The same main menu, for the end of a fade-out: its alarm runs on the
    // global tweener and can outlive the world that started it.
    std::weak_ptr<MainMenu> shownBy_;

    void moveHighlight();
    bool selectable(const Row& row) const;
    void setRowAlpha(const Row& row, double alpha);
};
