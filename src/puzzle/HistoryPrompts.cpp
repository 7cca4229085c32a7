/*
 * Builds and lays out the on-screen hints for leaving, resetting and undoing, as three layers in
 * the level's overlay: touch buttons, keyboard text lines, and gamepad pictures with labels.
 * makePrompts decides which layers exist and fills them; from then on the text rows are kept and
 * resized by updatePromptSizes, while the touch buttons are thrown away and built anew on each
 * stage resize. updateVisibleIcons picks the layer that shows, and dimPrompts greys reset and
 * undo. Each array holds its entries in the order leave, reset, undo, so one index means the same
 * thing across all of them.
 */
#include <algorithm>
#include <cmath>

#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/utils/Ease.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "widgets/Button.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Event.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "puzzle/Editor.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "puzzle/LevelText.h"
#include "widgets/ValueTween.h"
#include "shell/G.h"
#include "shell/Gamepad.h"
#include "shell/InputBinding.h"

using net::reruveruz::FP;
using net::reruveruz::graphics::Spritemap;
using net::reruveruz::utils::Ease;

namespace {

// The inputs of the three rows: leave, reset, undo.
const char* const INPUTS[3] = {"exit", "reset", "undo"};
// Parallel to INPUTS: makePrompts pairs the two by index, so they must be reordered together.
const char* const LABELS[3] = {"UI_LEAVE", "UI_RESET", "UI_UNDO"};
// Picture scale of a pad button in a new row.
constexpr double PAD_SCALE = 0.1953125;

// Alpha drops to 0 at once, so the layer is not seen at full strength before the tween's first
// step. The lambda holds its own shared pointer, which keeps the layer alive as long as the tween.
void fadeIn(Level& level, const std::shared_ptr<platform::Sprite>& layer) {
    layer->setAlpha(0);
    ValueTween::start(
        level, 0, 1, 15, [layer](double v) { layer->setAlpha(v); }, Ease::quadIn);
}

} // namespace

// The translated labels and key names are looked up here once and kept in labels_ and keys_, since
// makeTouchButtons needs them again at each resize.
void History::makePrompts() {
    for (int i = 0; i < 3; ++i) {
        labels_[i] = Language::getString(LABELS[i]);
        keys_[i] = InputBinding::getMappedKeyName(INPUTS[i]);
    }
    // The keyboard lines of a test play lead back to the editor; its leave
    // button still leaves as everywhere.
    std::string labels[3] = {labels_[0], labels_[1], labels_[2]};
    // Level 0 changes these copies alone; makeTouchButtons reads labels_ and keys_ and so keeps
    // the leave wording and hotkey. The gamepad row takes its label from the copy too.
    std::string keys[3] = {keys_[0], keys_[1], keys_[2]};
    hasTouchIcons = G::touchInput;
    hasKBGamepadIcons = !G::isMobile;
    if (level.id == 0) {
        labels[0] = "Edit";
        keys[0] = "E";
        hasTouchIcons = true;
    }
    // The Share button lives in the touch layer, so the layer is needed here even without touch
    // input.
    if (G::justEditor && (!G::linkedLevel || G::linkedLevel->empty())) hasTouchIcons = true;

    if (hasTouchIcons) {
        promptsTouchLayer = std::make_shared<platform::Sprite>();
        promptsTouchLayer->setVisible(G::touchUIHasPriority);
        level.overlay->addChild(promptsTouchLayer);
        makeTouchButtons();
        // The listener captures this, so its id is kept for dispose to remove it before this
        // object goes.
        if (FP::stage)
            resizeListener_ = FP::stage->addEventListener(platform::Event::RESIZE, [this](platform::Event&) {
                // makeTouchButtons appends to buttons. Without clearing first, LEAVE_BUTTON,
                // RESET_BUTTON and UNDO_BUTTON would go on naming the old ones.
                removeTouchButtons();
                makeTouchButtons();
            });
    }

    if (hasKBGamepadIcons) {
        promptsKeyboardLayer = std::make_shared<platform::Sprite>();
        promptsGamepadLayer = std::make_shared<platform::Sprite>();
        // Both layers start hidden until updateVisibleIcons chooses one; the fade works on alpha
        // and does not depend on visibility.
        for (const auto& layer : {promptsKeyboardLayer, promptsGamepadLayer}) {
            layer->setVisible(false);
            level.overlay->addChild(layer);
            fadeIn(level, layer);
        }
        const double textSize = std::ceil(FP::height * 16.0 / 600);
        for (int i = 0; i < 3; ++i) {
            auto row = std::make_shared<platform::Sprite>();
            auto picture = std::make_shared<platform::Bitmap>(InputBinding::getMappedGamepadImage(INPUTS[i]), "auto",
                                                              true);
            picture->setScaleX(PAD_SCALE);
            picture->setScaleY(PAD_SCALE);
            // A picture without height would give its label a font size of 0. These sizes are
            // provisional, as updatePromptSizes sets them from the window's height below.
            const double rowHeight = std::max(1.0, picture->height());
            auto text = LevelText::make(labels[i], 0.7 * rowHeight, Language::getFontMain(), PROMPT_COLOR);
            row->addChild(picture);
            row->addChild(text);
            promptsGamepadImages.push_back(picture);
            promptsGamepadText.push_back(text);
            promptsGamepad.push_back(row);
            promptsGamepadLayer->addChild(row);

            auto line = LevelText::make(keys[i] + ": " + labels[i], textSize, Language::getFontMain(), PROMPT_COLOR);
            promptsKeyboard.push_back(line);
            // In the trailer modes the line is still made and stored, just not shown, so sizing
            // and dimming can index the rows as usual.
            if (!G::trailerMode && !G::trailerMode2) promptsKeyboardLayer->addChild(line);
        }
    }
    updatePromptSizes();
}

void History::makeTouchButtons() {
    std::shared_ptr<platform::BitmapData> sheet;
    try {
        sheet = platform::Assets::getBitmapData(ButtonsGfx_filename);
    } catch (const platform::Error&) {
        return; // no pictures, no touch buttons; the keys still work
    }
    if (!sheet || sheet->height() <= 0) return;
    // Frames of the sheet for leave, reset and undo. The sheet is one row of square frames, each
    // as wide as the sheet is high.
    const int frames[3] = {0, 3, 1};
    Level* target = &level;
    const Button::Callback callbacks[3] = {[] { Level::quitLevel(); }, [target] { target->history->queueReset(); },
                                           [target] { target->history->queueUndo(); }};
    const double side = sheet->height();
    // A picture is a fifteenth of the window's height with half of that as padding: at height 600,
    // z is 40 and p is 20.
    const double z = std::floor(FP::height / 15.0 + 0.5);
    const double p = std::floor(z * 0.5 + 0.5);
    for (int i = 0; i < 3; ++i) {
        auto picture = std::make_shared<Spritemap>(sheet, sheet->height(), sheet->height());
        picture->set_frame(frames[i]);
        picture->smooth = true;
        picture->scale = z / side;
        Button::Options options;
        options.hotkey = keys_[i];
        options.padding = p;
        options.hint = labels_[i];
        auto button = std::make_shared<Button>(picture, callbacks[i], options);
        // Leave stands at the left edge, reset at the right edge, and undo one button's width left
        // of reset.
        button->x = i == 0 ? 0 : i == 1 ? FP::width - button->width : FP::width - 2 * button->width;
        if (!G::trailerMode) level.add(button);
        // The level draws itself with display objects: the picture, tinted
        // by its button, stands in the touch layer.
        auto bitmap = picture->_bitmap;
        bitmap->setX(button->x + p);
        bitmap->setY(button->y + p);
        bitmap->setScaleX(picture->scale);
        bitmap->setScaleY(picture->scale);
        bitmap->setSmoothing(true);
        promptsTouchLayer->addChild(bitmap);
        buttons.push_back(button);
    }

    if (G::justEditor && (!G::linkedLevel || G::linkedLevel->empty())) {
        auto share = Editor::makeShareButton();
        // A cell's gap to the left of the reset and undo buttons, which
        // stand at the right edge; its word on the middle line of their
        // pictures.
        share->x = std::min(buttons[1]->x, buttons[2]->x) - G::TW - share->width;
        // Solved from the wanted result: share->y plus the image's offset plus half its scaled
        // height must equal iconMiddle().
        share->y = iconMiddle() - (share->image->y + share->image->get_scaledHeight() / 2);
        level.add(share);
        auto bitmap = share->image->_bitmap;
        bitmap->setX(share->x + share->image->x);
        bitmap->setY(share->y + share->image->y);
        promptsTouchLayer->addChild(bitmap);
        // Share comes after the three fixed buttons, at index 3, so their index constants still
        // hold.
        buttons.push_back(share);
    }
    // A notice on show follows the buttons to their new places.
    if (Editor::copyMessage && Editor::copyMessage->_bitmap->parent() == level.overlay.get())
        placeNotice(*Editor::copyMessage);
}

double History::iconMiddle() const {
    // Without a button sheet there are no buttons to measure, and half a cell stands in.
    if (buttons.empty()) return G::TW / 2.0;
    const Button& leave = *buttons[LEAVE_BUTTON];
    return leave.y + leave.image->y + leave.image->get_scaledHeight() / 2;
}

void History::placeNotice(net::reruveruz::graphics::Text& notice) {
    // The room along the buttons' row: from the leave button to the first
    // button right of it (Share, where it stands), else the whole width.
    double left = 0, right = FP::width;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = *buttons[i];
        if (i == LEAVE_BUTTON) left = b.x + b.width;
        else right = std::min(right, b.x);
    }
    // In a narrow window the gap may not even hold the two margins; the notice then takes the full
    // width and may lie over the buttons.
    if (right - left < 2 * Editor::MARGIN) {
        left = 0;
        right = FP::width;
    }
    // Fitted before it is measured, because the centring below needs the final text width. With
    // left 80, right 400 and a text 200 wide, x is 80 + (320 - 200) / 2 = 140.
    Editor::fitNotice(notice, right - left - 2 * Editor::MARGIN);
    const double x = std::max(0.0, left + (right - left - notice.get_textWidth()) / 2);
    const double middle = buttons.empty() ? FP::height / 2.0 : iconMiddle();
    const auto picture = notice._bitmap;
    picture->setX(std::floor(x));
    picture->setY(std::floor(middle - notice.get_height() / 2.0));
    // In front of the level's prompts and buttons.
    level.overlay->addChild(picture);
}

void History::removeTouchButtons() {
    for (const auto& button : buttons) {
        if (button->image && button->image->_bitmap) promptsTouchLayer->removeChild(button->image->_bitmap);
        // The world is tested because trailer mode makes buttons without adding them to the level.
        if (button->get_world()) button->get_world()->remove(button);
    }
    buttons.clear();
}

// An id of 0 means no listener, so a second call does nothing.
void History::dispose() {
    if (resizeListener_ && FP::stage) FP::stage->removeEventListener(platform::Event::RESIZE, resizeListener_);
    resizeListener_ = 0;
}

void History::updatePromptSizes() {
    if (!hasKBGamepadIcons) return;
    const double h = FP::height;
    const double m = std::ceil(h * 4 / 600);
    const double s = std::ceil(h * 2 / 600);
    const double t = std::ceil(h * 16 / 600);
    // About a twentieth of the window's height, held within 20 to 100: height 600 gives 30, height
    // 300 gives 20 rather than 15.
    const double g = std::clamp(std::ceil(h * 30 / 600), 20.0, 100.0);

    double y = m;
    for (const auto& line : promptsKeyboard) {
        LevelText::setSize(*line, t);
        line->setX(m);
        line->setY(y);
        y += m + line->height();
    }
    // A label is raised to stand level with its picture. In the fonts
    // raised most its words would start above its row, the first label's
    // inside the window's margin: the rows then stand lower by as much.
    const double raised = Language::usingNunito() ? g * 0.07 : Language::usingNoto() ? g * 0.18 : 0;
    // At g = 30 with Noto, raised is 5.4 and labelY is -6.65, so the first row starts 4.65 below
    // the margin. With neither font labelY is -1.25, still within the gutter, and the rows start
    // at the margin itself.
    const double labelY = g * 0.025 - 2 - raised;
    // The label's words start below the field's 2-pixel gutter.
    y = m + std::max(0.0, -(labelY + 2));
    for (size_t i = 0; i < promptsGamepad.size(); ++i) {
        const auto& picture = promptsGamepadImages[i];
        if (picture->bitmapData() && picture->bitmapData()->height() > 0) {
            // Taken from the bitmap's own height, not picture->height(), which already includes
            // the current scale and would compound on repeated calls.
            const double k = g / picture->bitmapData()->height();
            picture->setScaleX(k);
            picture->setScaleY(k);
        }
        promptsGamepad[i]->setX(m);
        promptsGamepad[i]->setY(y);
        y += s + g;
        const auto& label = promptsGamepadText[i];
        LevelText::setSize(*label, std::floor(g * 0.8 + 0.5));
        label->setX(g);
        label->setY(labelY);
    }
}

void History::updateVisibleIcons() {
    if (hasTouchIcons && promptsTouchLayer) promptsTouchLayer->setVisible(G::touchUIHasPriority);
    if (!hasKBGamepadIcons) return;
    // Touch priority hides both layers; otherwise an active gamepad gets its pictures and everyone
    // else the keyboard lines.
    if (G::touchUIHasPriority || !Gamepad::active) {
        promptsKeyboardLayer->setVisible(!G::touchUIHasPriority);
        promptsGamepadLayer->setVisible(false);
    } else {
        promptsKeyboardLayer->setVisible(false);
        promptsGamepadLayer->setVisible(true);
    }
}

// Leave, at index 0, keeps its normal look because leaving needs no history. Reset is dimmed along
// with undo, as without a recorded step there is nothing to reset.
void History::dimPrompts() {
    const bool nothing = !hasUndo();
    // Stops before index 3, where Share may stand, so sharing stays possible before the first
    // move.
    if (hasTouchIcons)
        for (size_t i = 1; i < buttons.size() && i < 3; ++i) buttons[i]->disabled = nothing;
    if (!hasKBGamepadIcons) return;
    for (size_t i = 1; i < 3; ++i) {
        if (i < promptsKeyboard.size()) LevelText::setColor(*promptsKeyboard[i], nothing ? DIMMED_COLOR : PROMPT_COLOR);
        // Alpha rather than colour, so that the picture fades together with its label.
        if (i < promptsGamepad.size()) promptsGamepad[i]->setAlpha(nothing ? 0.5 : 1);
    }
}
