#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Entity.h"

namespace platform {
class Event;
}

namespace net::reruveruz {
class Graphic;
namespace graphics {
class Image;
class Text;
} // namespace graphics
} // namespace net::reruveruz

// A clickable picture or text in an engine world (collision type
// "button"): tinted for rest, hover and disabled, optionally pulsing to
// draw attention, with a hint (and hotkey line) under it. On the desktop a
// button answers the pointer only where the pointer is the working tool
// (the level editor, the pack arranger); elsewhere it is a prompt whose
// hint stays visible. Touch devices use the pointer everywhere.
class Button : public net::reruveruz::Entity {
public:
    using Callback = std::function<void()>;

    // A picture made of text, drawn white and coloured by the tint. No font
    // means the main font of the current language.
    struct TextPicture {
        std::string text;
        double size = 16;
        std::optional<std::string> font;
    };

    // Each field is used only when set.
    struct Options {
        std::optional<uint32_t> normalColor;
        std::optional<uint32_t> hoverColor;
        std::optional<uint32_t> disabledColor;
        std::optional<bool> needsMouseEvent;
        std::optional<bool> absolute;
        std::optional<double> padding;
        std::optional<std::string> hint;
        // Shown on a second line of the hint; needs a hint.
        std::optional<std::string> hotkey;
    };

    // A null picture is refused with platform::Error.
    Button(std::shared_ptr<net::reruveruz::graphics::Image> graphic, Callback callback,
           const Options& options = {});
    Button(const TextPicture& graphic, Callback callback, const Options& options = {});

    void update() override;
    void added() override;

    // The stage's mouse-down handler: runs, inside the platform's event, the
    // callbacks of the buttons that need it and are under the pointer.
    static void mouseListener(platform::Event& event);

    // The way back in a map's top-left corner: the first picture of the
    // buttons sheet, a fifteenth of the screen high, answering the "exit"
    // key. Null when the sheet cannot be read ("exit" still works then).
    static std::shared_ptr<Button> exitButton(Callback callback);

    std::shared_ptr<net::reruveruz::graphics::Image> image;
    uint32_t normalColor = 0xA0A0A0;
    uint32_t hoverColor = 0x202020;
    uint32_t disabledColor = 0xD8D8D8;
    bool disabled = false;
    bool over = false;
    bool needsMouseEvent = false;
    std::shared_ptr<net::reruveruz::graphics::Text> hint;
    std::shared_ptr<net::reruveruz::Graphic> hintGraphic;
    double defaultScale = 1;
    bool bouncing = false;
    double bounceState = 0;
    uint32_t bounceColor = 0x202020;
    int t = 0;
    bool absolute = true;
    Callback callback;

    // The button that took the last pointer press, so other input code can
    // ignore that press; cleared once the pointer is up.
    static inline Button* lastPressed = nullptr;
    static inline std::vector<std::shared_ptr<net::reruveruz::Entity>> buttons;
    static inline bool addedListener = false;

    // The strip of button pictures: square frames as tall as the picture.
    static inline const std::string SHEET_filename = "images/buttons.png";

    // Whether the pack arranger is open, where the pointer is the working
    // tool as it is on a screen that works with the pointer (the editor);
    // the game fills it in, and an empty one answers no.
    static inline std::function<bool()> arrangerOn;

private:
    void build(const Options& options);
    void tint(uint32_t color);
};
