/*
 * Makes a picture or a text into a button that is pressed through one of two paths. build() fixes
 * its size, colours and hint once; update() then works out each time whether the pointer is over
 * it, colours it and, on a press, runs the callback. A button with needsMouseEvent leaves the
 * callback to mouseListener(), which runs inside the stage's mouse event and searches the current
 * world for buttons. lastPressed is shared by the buttons and remembers which one took the present
 * press, until the pointer has been let go.
 */
#include "widgets/Button.h"

#include <cmath>

#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Record.h"
#include "engine/World.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Input.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObjectContainer.h"
#include "platform/Error.h"
#include "platform/MouseEvent.h"
#include "platform/Stage.h"
#include "shell/G.h"
#include "shell/GameScreen.h"
#include "shell/InputBinding.h"

using net::reruveruz::Entity;
using net::reruveruz::FP;
using net::reruveruz::Record;
using net::reruveruz::graphics::Image;
using net::reruveruz::graphics::Text;
using net::reruveruz::utils::Input;
using net::reruveruz::roundHalfUp;

namespace {

bool holds(const std::function<bool()>& hook) { return hook && hook(); }

// Without a current screen the answer is no, and update() then treats the pointer as not in use.
bool pointerIsTool() {
    const GameScreen* screen = GameScreen::current();
    return screen && screen->worksWithPointer();
}

bool fadedButtonsLetGo() {
    const GameScreen* screen = GameScreen::current();
    return screen && screen->fadedButtonsLetGo();
}

} // namespace

// Gives null when the sheet cannot be loaded or is empty, so the caller has to be ready to go
// without the button.
std::shared_ptr<Button> Button::exitButton(Callback callback) {
    std::shared_ptr<platform::BitmapData> sheet;
    try {
        sheet = platform::Assets::getBitmapData(SHEET_filename);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!sheet || sheet->height() <= 0) return nullptr;
    // Frames are squares as high as the sheet, and the first one is used.
    auto picture = std::make_shared<net::reruveruz::graphics::Spritemap>(sheet, sheet->height(), sheet->height());
    picture->set_frame(0);
    // At a game height of 600, s is 40: the picture is scaled to 40 pixels and the padding of 20
    // on each side makes the button 80 by 80.
    const double s = net::reruveruz::roundHalfUp(FP::height / 15.0);
    picture->scale = s / sheet->height();
    Options options;
    options.hotkey = InputBinding::getMappedKeyName("exit");
    options.padding = s * 0.5;
    options.hint = Language::getString("MENU_HINT_QUIT");
    return std::make_shared<Button>(picture, std::move(callback), options);
}

Button::Button(std::shared_ptr<Image> graphic, Callback onClick, const Options& options)
    : image(std::move(graphic)), callback(std::move(onClick)) {
    // Tested before build(), which reads the picture's scale and size straight away.
    if (!image)
        throw platform::Error("A button needs a picture or a text.");
    build(options);
}

Button::Button(const TextPicture& graphic, Callback onClick, const Options& options)
    : image(std::make_shared<Text>(graphic.text, 0, 0,
                                   Record::make({{"size", graphic.size},
                                                 {"font", graphic.font.value_or(Language::getFontMain())}}))),
      callback(std::move(onClick)) {
    build(options);
}

void Button::build(const Options& options) {
    absolute = true;
    t = 0;
    bounceState = 0;
    bouncing = false;
    defaultScale = image->scale;
    width = roundHalfUp(image->get_scaledWidth());
    height = roundHalfUp(image->get_scaledHeight());

    normalColor = options.normalColor.value_or(0xA0A0A0);
    hoverColor = options.hoverColor.value_or(0x202020);
    disabledColor = options.disabledColor.value_or(0xD8D8D8);
    bounceColor = 0x202020;
    needsMouseEvent = options.needsMouseEvent.value_or(false);
    absolute = options.absolute.value_or(true);

    const double p = options.padding.value_or(0);
    // The area that takes the pointer grows by the padding on all sides, and the picture moves by
    // the same amount to stay in its middle. On touch devices the area reaches half a padding
    // further down.
    if (options.padding) {
        width += roundHalfUp(2 * p);
        height += roundHalfUp(2 * p);
        image->x += p;
        image->y += p;
        if (G::touchInput)
            height += roundHalfUp(p / 2);
    }

    if (!G::touchInput && options.hint) {
        std::string text = *options.hint;
        if (options.hotkey)
            text += "\n" + *options.hotkey;
        hint = std::make_shared<Text>(text, 0, 0,
                                      Record::make({{"align", "center"},
                                                    {"color", int32_t(0x202020)},
                                                    {"font", Language::getFontMain()},
                                                    {"size", int32_t(G::isDesktop ? 20 : 16)}}));
    }

    tint(disabled ? disabledColor : normalColor);
    set_graphic(image);
    set_type("button");

    if (hint) {
        hint->x = width / 2.0;
        hint->originX = hint->get_width() / 2.0;
        // This is the picture's lower edge, as the padding adds p above the picture and p below
        // it. The origin at half the hint's width centres it under the picture.
        hint->y = height - p;
        hintGraphic = hint;
        hint->visible = false;
        addGraphic(hint);
        // Added only after the origin and position are taken, so those are measured on the hint
        // without the extra line.
        hint->set_text(hint->get_text() + "\n ");
    }
    // A scroll factor of 0 holds the picture and hint still on the screen when the camera moves,
    // matching update(), which tests an absolute button against the screen position of the
    // pointer.
    if (absolute) {
        image->scrollX = image->scrollY = 0;
        if (hint)
            hint->scrollX = hint->scrollY = 0;
    }
    // On touch devices update() runs the callback itself, so added() must find the flag cleared
    // and register no listener.
    if (G::touchInput)
        needsMouseEvent = false;
}

void Button::tint(uint32_t color) { image->set_color(static_cast<int32_t>(color)); }

void Button::added() {
    // One listener serves all buttons of the world, because mouseListener() looks them up itself;
    // addedListener guards against adding it again.
    if (needsMouseEvent && !addedListener && FP::stage) {
        FP::stage->addEventListener(platform::MouseEvent::MOUSE_DOWN, &Button::mouseListener);
        addedListener = true;
    }
}

void Button::update() {
    // Kept through the update in which the pointer is released, so that the release still belongs
    // to the button that took the press.
    if (!Input::mouseDown && !Input::mouseReleased)
        lastPressed = nullptr;

    if (bouncing) {
        ++t;
        // Swings from 0 to 1 and back in about 63 updates. When bouncing stops, the value is
        // halved at each update, so the colour fades back instead of jumping.
        bounceState = 0.5 - 0.5 * std::cos(0.1 * t);
    } else {
        t = 0;
        bounceState /= 2;
    }
    if (!visible || !collidable)
        return;

    double px = Input::get_mouseX(), py = Input::get_mouseY();
    if (!absolute && get_world()) {
        px = get_world()->get_mouseX();
        py = get_world()->get_mouseY();
    }
    over = collidePoint(x, y, px, py);

    if (!G::touchInput) {
        if (!holds(arrangerOn) && !pointerIsTool())
            over = false;
    } else {
        // Between touches the pointer position is only where the last finger was, so it must not
        // count as being over the button.
        if (!Input::mouseDown && !Input::mousePressed)
            over = false;
        // After the update of the press itself, a held finger no longer highlights the button it
        // pressed. The exception is a screen whose faded buttons let go, as long as the picture's
        // parent has an alpha above 0.2.
        if (lastPressed == this && !Input::mousePressed) {
            const auto* holder = image->_bitmap ? image->_bitmap->parent() : nullptr;
            if (!(fadedButtonsLetGo() && holder && holder->alpha() > 0.2))
                over = false;
        }
    }

    // While the pointer is not the tool in use, the hints stay visible without hovering, as they
    // also name the hotkey.
    if (hintGraphic)
        hintGraphic->visible = over || (!G::touchInput && !pointerIsTool());

    if (disabled) {
        tint(disabledColor);
        if (!G::touchInput) {
            if (hint)
                hint->set_color(image->get_color());
        } else if (over) {
            // A disabled button still swallows the touch.
            lastPressed = this;
            // Cleared after the press has been recorded, so the button owns the touch without
            // appearing to be hovered.
            over = false;
        }
        return;
    }

    if (over)
        Input::mouseCursor = "button";
    // Hovering wins over the bounce. With the default colours a bounceState of 0.5 gives 0x606060,
    // halfway between 0xA0A0A0 and 0x202020.
    tint(over ? hoverColor : FP::colorLerp(normalColor, bounceColor, bounceState));
    if (!G::touchInput && hint)
        hint->set_color(image->get_color());

    if (over && Input::mousePressed && callback) {
        lastPressed = this;
        // With needsMouseEvent the press is only recorded here; calling back as well would run the
        // action twice for one press.
        if (!needsMouseEvent)
            callback();
    }
}

void Button::mouseListener(platform::Event&) {
    const auto world = FP::get_world();
    if (!world || !world->active)
        return;
    // The list is reused between events, so what an earlier one left in it has to go first.
    buttons.clear();
    world->getType("button", buttons);
    const double mx = Input::get_mouseX(), my = Input::get_mouseY();
    for (const auto& entity : buttons) {
        auto* button = dynamic_cast<Button*>(entity.get());
        if (!button || !button->needsMouseEvent || !button->active || button->disabled || !button->callback)
            continue;
        // The search does not stop at the first hit: where buttons overlap, each one under the
        // pointer gets its call.
        if (button->collidePoint(button->x, button->y, mx, my))
            button->callback();
    }
}
