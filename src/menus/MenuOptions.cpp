#include "menus/MenuOptions.h"

#include <algorithm>
#include <cmath>

#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/tweens/misc/Alarm.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "menus/MainMenu.h"
#include "widgets/ValueTween.h"
#include "menus/SettingsSlider.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "shell/MyInput.h"
#include "shell/Audio.h"
#include "shell/G.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;

namespace {

bool isText(const MenuOptions::Row& row) { return dynamic_cast<platform::TextField*>(row.get()) != nullptr; }

bool isSlider(const MenuOptions::Row& row) { return dynamic_cast<SettingsSlider*>(row.get()) != nullptr; }

// The height the highlight bar covers: the laid-out text of a text row
// (not its box), the whole of any other row.
double barHeight(const MenuOptions::Row& row) {
    if (auto* text = dynamic_cast<platform::TextField*>(row.get()))
        return text->textHeight() * text->scaleY();
    return row->height();
}

// How far the bar resting on a row reaches above and below the row's box:
// a text row's bar starts at the top of its box.
std::pair<double, double> barOverhang(const MenuOptions::Row& row) {
    const double top = isText(row) ? 0 : MenuOptions::BAR_PAD;
    return {top, barHeight(row) + 2 * MenuOptions::BAR_PAD - top - row->height()};
}

int rowCount(const std::vector<MenuOptions::Row>& items) {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const auto& row) { return row != nullptr; }));
}

} // namespace

MenuOptions::MenuOptions() : content(std::make_shared<platform::Sprite>()) {}

MenuOptions::~MenuOptions() = default;

std::shared_ptr<platform::TextField> MenuOptions::addOption(const std::string& text, MenuCallback callback,
                                                            double scale, const std::string& align) {
    auto field = G::makeText(text, 50 * scale, Language::getFontThin(), TEXT_COLOR, std::nullopt,
                             align.empty() ? "center" : align);
    items.push_back(field);
    if (!callback.empty()) {
        buttons.push_back(field);
        callbacks.push_back(std::move(callback));
    }
    return field;
}

std::shared_ptr<SettingsSlider> MenuOptions::addSlider(const std::string& label, double value, double scale) {
    auto field = G::makeText(label, 50 * scale, Language::getFontThin(), TEXT_COLOR, std::nullopt, "left");
    auto slider = std::make_shared<SettingsSlider>(field, value);
    items.push_back(slider);
    buttons.push_back(slider);
    hasSliders_ = true;
    callbacks.emplace_back();
    return slider;
}

void MenuOptions::doLayout() {
    layOut();
    highlight = selected;
    ready = true;
    if (G::isMobile)
        highlight = -1;
}

void MenuOptions::endColumn() {
    column_.clear();
    for (const Row& row : items)
        if (row)
            column_.push_back({row, row->y(), row->scaleX(), row->scaleY()});
}

void MenuOptions::layOut() {
    if (column_.empty()) {
        endColumn();
    } else {
        for (const MadeRow& made : column_) {
            made.row->setScaleX(made.scaleX);
            made.row->setScaleY(made.scaleY);
            made.row->setY(made.y);
        }
    }
    std::vector<Row> rows;
    rows.reserve(column_.size());
    for (const MadeRow& made : column_)
        rows.push_back(made.row);

    double start = std::floor(contentStartY + 0.5);
    if (contentStartY == 0 || std::isnan(contentStartY))
        start = parent ? parent->contentStartY : 0;

    // Two gaps above the first row, one between rows, two below the last.
    // A gap must hold the bar of a chosen row and a margin besides, so
    // that the bar never touches the title, a neighbour or the window's
    // edge; where the rows leave too little room they are set smaller.
    const int count = static_cast<int>(rows.size());
    auto heights = [&rows] {
        double sum = 0;
        for (const Row& row : rows)
            sum += row->height();
        return sum;
    };
    auto neededGap = [this, &rows] {
        double need = 0;
        const Row* previous = nullptr;
        for (const Row& row : rows) {
            const auto [above, below] = selectable(row) ? barOverhang(row) : std::pair{0.0, 0.0};
            if (!previous)
                need = std::max(need, (MARGIN + above) / 2);
            else
                need = std::max(need, MARGIN + std::max(above, selectable(*previous) ? barOverhang(*previous).second : 0));
            previous = &row;
        }
        if (previous)
            need = std::max(need, (MARGIN + (selectable(*previous) ? barOverhang(*previous).second : 0)) / 2);
        return need;
    };
    // A row wider than the window (a long line of a language with long
    // words, in a window no wider than the square) is set smaller to fit it
    // across, with a margin, and the padding of its bar when it has one; a
    // row that fits is left as it is.
    for (const Row& row : rows)
        shrinkToWindow(row);
    double gap = (G::LAYOUT_SIZE - start - heights()) / (count + 3);
    // The bar's padding does not shrink with its row, so a second pass
    // settles what the first leaves short.
    for (int pass = 0; pass < 3 && gap < neededGap() && heights() > 0; ++pass) {
        const double f = std::max(MIN_ROW_SCALE, (G::LAYOUT_SIZE - start - (count + 3) * neededGap()) / heights());
        for (const Row& row : rows) {
            row->setScaleX(row->scaleX() * f);
            row->setScaleY(row->scaleY() * f);
        }
        gap = (G::LAYOUT_SIZE - start - heights()) / (count + 3);
    }

    const platform::DisplayObject* widestSlider = nullptr;
    for (const Row& row : rows) {
        if (isSlider(row)) {
            if (!widestSlider || row->width() > widestSlider->width())
                widestSlider = row.get();
        } else {
            row->setX((G::LAYOUT_SIZE - row->width()) / 2);
        }
    }
    // The sliders share the right edge of the widest one, centred.
    if (widestSlider) {
        const double right = G::LAYOUT_SIZE / 2 + widestSlider->width() / 2;
        for (const Row& row : rows)
            if (isSlider(row))
                row->setX(right - row->width());
    }

    double position = start + gap;
    for (const Row& row : rows) {
        position += gap;
        row->setY(row->y() + position);
        // Laid out again, a row keeps its place among the list's pictures.
        if (row->parent() != content.get())
            content->addChild(row);
        position += row->height();
    }
}

void MenuOptions::shrinkToWindow(const Row& row) {
    const double across = G::layoutWidth() - 2 * (MARGIN + (selectable(row) ? BAR_PAD : 0));
    if (row->width() <= across)
        return;
    const double f = across / row->width();
    row->setScaleX(row->scaleX() * f);
    row->setScaleY(row->scaleY() * f);
}

bool MenuOptions::selectable(const Row& row) const {
    return std::find(buttons.begin(), buttons.end(), row) != buttons.end();
}

void MenuOptions::setRowAlpha(const Row& row, double alpha) { row->setAlpha(alpha); }

void MenuOptions::fadeIn(MainMenu& menu, std::function<void()> callback, double delay, double scale) {
    parent = &menu;
    shownBy_ = menu.weak_from_this();
    menu.content->addChild(content);
    // A list shown again may have been laid out in a window of another size.
    if (!ready)
        doLayout();
    else
        layOut();
    if (G::isMobile)
        highlight = -1;

    const int rows = std::max(1, rowCount(items));
    const double step = std::ceil(scale * 30 / rows);
    double running = delay;
    for (const Row& row : items) {
        if (!row)
            continue;
        row->setAlpha(0);
        activeTweens.push_back(ValueTween::start(
            0, 1, 2 * step, [row](double a) { row->setAlpha(a); }, Ease::quadOut, running));
        running += step;
    }
    // Fires while the last rows are still fading in.
    if (callback)
        FP::alarm(running, std::move(callback));
}

void MenuOptions::fadeOut(std::function<void()> callback, int delay) {
    busy = true;
    for (const auto& tween : activeTweens)
        if (tween)
            tween->cancel();
    activeTweens.clear();

    const int rows = std::max(1, rowCount(items));
    const double step = std::ceil(12.0 / rows);
    double running = delay;
    for (const Row& row : items) {
        if (!row)
            continue;
        ValueTween::start(row->alpha(), 0, 2 * step, [row](double a) { row->setAlpha(a); }, Ease::quadOut, running);
        running += step;
    }
    // One alarm for both, in this order: a callback that shows this same
    // list again (a cancelled switch) must find it released, not be undone
    // by the release.
    std::shared_ptr<MenuOptions> self = shared_from_this();
    FP::alarm(running + 6, [self, callback = std::move(callback)] {
        self->unbusy();
        if (callback)
            callback();
    });
}

void MenuOptions::unbusy() {
    busy = false;
    if (auto menu = shownBy_.lock(); menu && content->parent() == menu->content.get())
        menu->content->removeChild(content);
}

void MenuOptions::doCallback(int index) {
    if (callbacks.empty() || index < 0 || index >= static_cast<int>(callbacks.size()))
        return;
    const MenuCallback callback = callbacks[static_cast<size_t>(index)];
    if (std::shared_ptr<MenuOptions> list = callback.list()) {
        if (parent)
            parent->fadeOut(list);
    } else if (callback.function) {
        callback.function();
    }
}

void MenuOptions::checkClick() {
    const platform::Point stagePoint =
        FP::stage ? platform::Point{FP::stage->stageMouseX(), FP::stage->stageMouseY()}
                  : platform::Point{double(Input::get_mouseX()), double(Input::get_mouseY())};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Row& row = buttons[i];
        const platform::Point local = row->globalToLocal(stagePoint);
        // The row's own box, unscaled as the point now is. Its edges belong
        // to the row, also when the way back through the transforms lands a
        // rounding error beyond them.
        const platform::Rectangle box = row->getBounds(row.get());
        constexpr double EDGE = 1e-6;
        if (local.x >= box.x - EDGE && local.x <= box.x + box.width + EDGE && local.y >= box.y - EDGE &&
            local.y <= box.y + box.height + EDGE) {
            selected = static_cast<int>(i);
            highlight = selected;
            doCallback(selected);
            Audio::play("x");
            return;
        }
    }
}

void MenuOptions::update() {
    if (busy)
        return;
    const int old = selected;
    const int last = static_cast<int>(buttons.size()) - 1;
    const bool inRow = sidewaysFrom != 0 && selected >= sidewaysFrom;

    int direction = sideways ? MyInput::pressedDX : MyInput::pressedDY;
    if (direction != 0) {
        framesSincePress = 0;
    } else {
        const int held = sideways ? MyInput::heldDX : MyInput::heldDY;
        if (held != 0) {
            ++framesSincePress;
            const bool repeats = framesSincePress == REPEAT_FIRST ||
                                 (framesSincePress >= REPEAT_SECOND &&
                                  (framesSincePress - REPEAT_SECOND) % REPEAT_EVERY == 0);
            if (repeats)
                direction = held;
        }
    }

    bool moved = false;
    if (direction < 0) {
        const int target = inRow ? sidewaysFrom - 1 : selected - 1;
        if (target >= 0) {
            selected = target;
            moved = true;
        } else {
            selected = 0;
        }
    } else if (direction > 0 && !inRow) {
        if (selected + 1 <= last) {
            selected += 1;
            moved = true;
        } else {
            selected = std::max(0, last);
        }
    }
    // The horizontal row at the end moves on fresh presses only.
    if (sidewaysFrom != 0 && selected >= sidewaysFrom) {
        if (MyInput::pressedDX < 0 && selected != sidewaysFrom) {
            --selected;
            moved = true;
        } else if (MyInput::pressedDX > 0 && selected != last) {
            ++selected;
            moved = true;
        }
    }
    if (moved) {
        Audio::play("y");
        moveHighlight();
    }

    if (sidewaysFrom != 0 && highlight > sidewaysFrom - 1) {
        if (selected != old) {
            highlightFrom = std::min(old, selected);
            highlightTo = std::max(old, selected);
        }
    } else {
        highlightFrom = highlightTo = 0;
    }

    if (Input::pressed(std::string("select"))) {
        doCallback(selected);
        Audio::play("x");
        return;
    }
    if (G::touchInput && Input::mousePressed)
        checkClick();

    for (size_t i = 0; hasSliders_ && i < buttons.size(); ++i)
        if (auto* slider = dynamic_cast<SettingsSlider*>(buttons[i].get()))
            slider->update(static_cast<int>(i) == selected);
}

void MenuOptions::moveHighlight() {
    if (highlightTween)
        highlightTween->cancel();
    // Faster while a key is held down.
    const double frames = framesSincePress > 20 ? 8 : framesSincePress > 10 ? 9 : 10;
    highlightTween = ValueTween::start(
        highlight, selected, frames, [this](double h) { highlight = h; }, Ease::quadOut, 0, this);
}

void MenuOptions::render() {
    std::optional<HighlightBar> bar;
    if (highlight >= 0 && !buttons.empty()) {
        const int count = static_cast<int>(buttons.size());
        auto at = [&](int i) { return buttons[static_cast<size_t>(std::clamp(i, 0, count - 1))]; };
        Row a = at(static_cast<int>(std::floor(highlight)));
        Row b = at(static_cast<int>(std::ceil(highlight)));
        double t = highlight - std::floor(highlight);
        if (sidewaysFrom != 0 && highlightFrom != 0 && highlightTo != highlightFrom) {
            a = at(highlightFrom);
            b = at(highlightTo);
            t = (highlight - highlightFrom) / (highlightTo - highlightFrom);
        }
        HighlightBar h;
        h.width = FP::lerp(a->width(), b->width(), t) + 2 * BAR_PAD;
        h.height = FP::lerp(barHeight(a), barHeight(b), t) + 2 * BAR_PAD;
        h.x = FP::lerp(a->x(), b->x(), t) - BAR_PAD;
        h.y = FP::lerp(a->y(), b->y(), t) - barOverhang(b).first;
        h.alpha = FP::lerp(a->alpha(), b->alpha(), t);
        bar = h;
    }
    // The bar is drawn again only when it moved, faded or changed size: a
    // still list leaves its picture untouched.
    if (!drawnBar_ || *drawnBar_ != bar) {
        auto& graphics = content->graphics();
        graphics.clear();
        if (bar) {
            graphics.beginFill(HIGHLIGHT_COLOR, bar->alpha);
            graphics.drawRect(bar->x, bar->y, bar->width, bar->height);
            graphics.endFill();
        }
        drawnBar_ = bar;
    }
    World::render();
}
