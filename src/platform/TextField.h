#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/InteractiveObject.h"
#include "platform/TextFormat.h"
#include "platform/TextLineMetrics.h"

namespace platform {

namespace detail {
struct PictureCache;
struct TextLayout;
}

// A box of text laid out with pango. The text sits 2 pixels inside the box
// on every side (the gutter); textWidth and textHeight measure the text
// alone, so a box fitting the text is textWidth + 4 by textHeight + 4.
// Each character carries its own format; setting `text` gives every
// character the defaultTextFormat, setTextFormat restyles a range. Line
// breaks in the text ("\n" or "\r") always break lines; wordWrap also breaks
// lines at the box width. Alignment and leading follow the first character.
class TextField : public InteractiveObject {
public:
    static constexpr const char* AUTO_SIZE_NONE = "none";
    static constexpr const char* AUTO_SIZE_LEFT = "left";
    static constexpr const char* AUTO_SIZE_CENTER = "center";
    static constexpr const char* AUTO_SIZE_RIGHT = "right";

    TextField();
    ~TextField() override;

    const std::string& text() const { return text_; }
    void setText(const std::string& value);
    void appendText(const std::string& value);
    // Number of characters (UTF-8 code points).
    int length() const { return int(formats_.size()); }

    const TextFormat& defaultTextFormat() const { return defaultFormat_; }
    void setDefaultTextFormat(const TextFormat& format);
    // Applies the set members of `format` to characters begin … end − 1;
    // begin −1 means the whole text, end −1 means up to begin + 1 (one
    // character) or the end of the text when begin is −1 too. Out-of-range
    // indexes are clamped.
    void setTextFormat(const TextFormat& format, int beginIndex = -1, int endIndex = -1);
    // The members shared by every character of the range.
    TextFormat getTextFormat(int beginIndex = -1, int endIndex = -1) const;
    uint32_t textColor() const;
    void setTextColor(uint32_t rgb);

    // Fonts are always those registered or installed; kept for callers.
    bool embedFonts() const { return embedFonts_; }
    void setEmbedFonts(bool value) { embedFonts_ = value; }
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool value);
    bool multiline() const { return multiline_; }
    void setMultiline(bool value) { multiline_ = value; }
    bool selectable() const { return selectable_; }
    void setSelectable(bool value) { selectable_ = value; }
    // "dynamic" or "input"; no editing is offered, the value is kept.
    const std::string& type() const { return type_; }
    void setType(const std::string& value) { type_ = value; }
    // "none", "left", "center", "right": the box follows the text, keeping
    // its left edge, centre or right edge (only the height with wordWrap).
    const std::string& autoSize() const { return autoSize_; }
    void setAutoSize(const std::string& value);

    bool background() const { return background_; }
    void setBackground(bool value);
    uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(uint32_t rgb);
    bool border() const { return border_; }
    void setBorder(bool value);
    uint32_t borderColor() const { return borderColor_; }
    void setBorderColor(uint32_t rgb);

    // The box size (times scale), not a scale change.
    double width() const override;
    void setWidth(double value) override;
    double height() const override;
    void setHeight(double value) override;

    double textWidth() const;
    double textHeight() const;
    // How far below the top of the text its glyphs reach. A line height
    // set tighter than the font's own lets the last line's descenders out
    // below textHeight.
    double inkBottom() const;
    int numLines() const;
    // Characters that neither the field's fonts nor the fallback fonts can
    // draw; each shows as a box.
    int missingGlyphs() const;
    // Line index outside 0 … numLines − 1 gives zero metrics.
    TextLineMetrics getLineMetrics(int lineIndex) const;
    // Character index at the start of a line (−1 outside).
    int getLineOffset(int lineIndex) const;

protected:
    Rectangle contentBounds(bool withStrokes) const override;
    bool contentHit(double localX, double localY, bool shapeFlag) const override;
    void renderContent(detail::RenderState& state) const override;

public:
    // Its picture, kept while the text and its scale and fraction of a
    // pixel stay, is laid as it is: a text that only moves by whole pixels
    // is drawn once.
    bool laysOver(const Matrix& toPixels, const ColorTransform& ct) const override;
    bool layOver(const Matrix& toPixels, double alpha, cairo_surface_t* frame,
                 const std::vector<detail::PixelRect>& areas) const override;

protected:
    uint64_t contentKey() const override;

private:
    // relayout: the lines may change (text, formats, wrapping width).
    void changed(bool relayout = true);
    void applyAutoSize();
    const detail::TextLayout& layout() const;
    // Reads the fonts registered for later when this text needs one.
    void readFontsFor(const std::vector<int>& offsets) const;

    std::string text_;
    std::vector<TextFormat> formats_; // one per character, fully resolved against the default
    TextFormat defaultFormat_;
    bool embedFonts_ = false;
    bool wordWrap_ = false;
    bool multiline_ = false;
    bool selectable_ = true;
    std::string type_ = "dynamic";
    std::string autoSize_ = "none";
    bool background_ = false;
    uint32_t backgroundColor_ = 0xFFFFFF;
    bool border_ = false;
    uint32_t borderColor_ = 0x000000;
    double boxWidth_ = 100;
    double boxHeight_ = 100;
    uint64_t version_ = 0;       // any change of the picture
    uint64_t serial_ = 0;        // the picture's number, unique among all text fields
    uint64_t layoutVersion_ = 0; // changes that move the lines
    mutable std::unique_ptr<detail::TextLayout> layout_;
    mutable std::unique_ptr<detail::PictureCache> cache_;
    // Paints the text through m in the colours of ct (what cache_ keeps).
    void paintText(cairo_t* cr, const Matrix& m, const ColorTransform& ct) const;
    uint64_t pictureVersion() const;
};

} // namespace platform
