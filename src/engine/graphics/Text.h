#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Dynamic.h"
#include "engine/graphics/Image.h"
#include "platform/TextFormat.h"

namespace platform {
class TextField;
}

namespace net::reruveruz::graphics {

// A text graphic: an image whose source is painted from a platform text
// field. Plain text is painted white and coloured through the image tint;
// styled text (richText) is written in a small markup, "a<hot>b</hot>c",
// whose tag names are styles registered with setStyle, and is painted in
// its colours. The box (width × height) is kept apart from the measured
// text size and, when resizable, grows to fit the text; it never shrinks.
class Text : public Image {
public:
    // Defaults taken by texts built afterwards.
    static std::string s_font;
    static int32_t s_size;
    static std::string s_align;
    static double s_defaultLeading;
    static bool s_wordWrap;
    static bool s_resizable;
    // The file of the font registered as "default" when a text is first
    // built, unless that name is registered already.
    static const std::string _FONT_DEFAULT_filename;

    // options: a number (the box width) or an object whose fields are read
    // first as font, size, align, wordWrap, resizable, width, height, and
    // then every one of them is assigned to the text by name (so any
    // property of the text, its image or its graphic part may be given).
    // A field the text has no writable property for throws once the text
    // is fully built.
    explicit Text(const std::string& text, double x = 0, double y = 0, const Dynamic& options = Dynamic(),
                  double height = 0);
    ~Text() override;

    void updateColorTransform() override;
    void centerOrigin() override;
    int32_t get_width() const override { return _width; }
    int32_t set_width(int32_t value) override;
    int32_t get_height() const override { return _height; }
    int32_t set_height(int32_t value) override;
    double get_scaledWidth() const override { return _width * scaleX * scale; }
    double get_scaledHeight() const override { return _height * scaleY * scale; }

    // Registers (or replaces) a style for the markup. A format is shared,
    // not copied; null registers a style that applies nothing.
    void setStyle(const std::string& name, std::shared_ptr<platform::TextFormat> format);
    // A style from an object's fields, each named after a text format
    // property; any other name throws and registers nothing.
    void setStyle(const std::string& name, Object& params);
    // Turns the markup into the displayed text and its styled runs.
    void matchStyles();
    // Measures, resizes and repaints.
    void updateTextBuffer();

    const std::string& get_text() const { return _text; }
    std::string set_text(std::string value);
    std::optional<std::string> get_richText() const { return _richText ? _richText : std::optional(_text); }
    std::optional<std::string> set_richText(std::optional<std::string> value);
    const std::string& get_font() const { return _font; }
    std::string set_font(std::string value);
    int32_t get_size() const { return _size; }
    int32_t set_size(int32_t value);
    const std::string& get_align() const { return _align; }
    std::string set_align(std::string value);
    double get_leading() const { return _leading; }
    double set_leading(double value);
    bool get_wordWrap() const { return _wordWrap; }
    bool set_wordWrap(bool value);
    int32_t get_textWidth() const { return _textWidth; }
    int32_t get_textHeight() const { return _textHeight; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    bool resizable = true;

    // Work lists of matchStyles, shared by every text and remade on each parse.
    static std::vector<int32_t> _styleIndices;
    static std::vector<bool> _styleMatched;
    static std::vector<std::shared_ptr<platform::TextFormat>> _styleFormats;
    static std::vector<int32_t> _styleFrom;
    static std::vector<int32_t> _styleTo;

    std::map<std::string, std::shared_ptr<platform::TextFormat>> _styles;
    std::shared_ptr<platform::TextField> _field;
    int32_t _width = 0;
    int32_t _height = 0;
    int32_t _textWidth = 0;
    int32_t _textHeight = 0;
    platform::TextFormat _form;
    std::string _text;
    std::optional<std::string> _richText;
    std::string _font;
    int32_t _size = 0;
    std::string _align;
    double _leading = 0;
    bool _wordWrap = false;

private:
    // What the image part is built on: the field laid out with the options
    // read before the first measurement, and a source bitmap of the box.
    struct Setup;
    static Setup prepare(const std::string& text, const Dynamic& options, double height);
    Text(Setup&& setup, double x, double y, const Dynamic& options);
    static void ensureDefaultFont();
};

} // namespace net::reruveruz::graphics
