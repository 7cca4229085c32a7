#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Matrix.h"
#include "platform/Rectangle.h"

namespace platform {

class BitmapData;
class DisplayObject;

namespace detail {
struct CompiledGraphics;
struct GraphicsCompiler;
class GraphicsPainter;
}

// Vector drawing of a Sprite or Shape, kept as a list of commands and drawn
// again whenever the owner is shown. A fill runs from beginFill (or another
// begin…Fill) to endFill or the next fill; its outline closes itself and
// areas crossed an even number of times stay empty (even-odd rule). Lines
// are stroked with the line style in force when they were drawn, on top of
// the fill they belong to. Colours are 0xRRGGBB with a separate alpha 0..1.
class Graphics {
public:
    Graphics() = default;

    void clear();
    void beginFill(uint32_t color = 0, double alpha = 1);
    // Fills with the bitmap placed by `matrix` (its pixels to the shape's
    // coordinates), repeated or with its edge pixels stretched.
    void beginBitmapFill(const std::shared_ptr<BitmapData>& bitmap, const Matrix* matrix = nullptr,
                         bool repeat = true, bool smooth = false);
    // type "linear" or "radial"; ratios 0..255 place the colours along the
    // gradient square that `matrix` (see Matrix::createGradientBox) maps.
    // spreadMethod "pad", "reflect" or "repeat".
    void beginGradientFill(const std::string& type, const std::vector<uint32_t>& colors,
                           const std::vector<double>& alphas, const std::vector<double>& ratios,
                           const Matrix* matrix = nullptr, const std::string& spreadMethod = "pad",
                           const std::string& interpolationMethod = "rgb", double focalPointRatio = 0);
    void endFill();

    // No thickness (NaN, the default) means no line. Thickness 0 is a
    // one-pixel hairline. scaleMode "normal" scales the thickness with the
    // object, "none" keeps it in screen pixels ("horizontal"/"vertical" as
    // "normal"). caps "round" (default), "none", "square"; joints "round"
    // (default), "miter", "bevel". pixelHinting puts line ends on whole pixels.
    void lineStyle(double thickness = NAN, uint32_t color = 0, double alpha = 1, bool pixelHinting = false,
                   const std::string& scaleMode = "normal", const std::string& caps = "",
                   const std::string& joints = "", double miterLimit = 3);

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay);
    void drawRect(double x, double y, double width, double height);
    // ellipseWidth/ellipseHeight: size of the corner ellipse (height NaN = width).
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       double ellipseHeight = NAN);
    // Corner radii for top-left, top-right, bottom-left, bottom-right.
    void drawRoundRectComplex(double x, double y, double width, double height, double topLeftRadius,
                              double topRightRadius, double bottomLeftRadius, double bottomRightRadius);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);

    bool empty() const { return commands_.empty(); }
    // Grows with every change; lets caches notice a new drawing.
    uint64_t version() const { return version_; }
    // A key of the picture: the same commands drawn again, filling with
    // bitmaps that show the same pixels, give the same key.
    uint64_t contentKey() const;
    // Bounds of what is drawn, strokes included or not, in the owner's coordinates.
    Rectangle bounds(bool withStrokes) const;

private:
    friend struct detail::GraphicsCompiler;
    friend class detail::GraphicsPainter;

    enum class Op { Move, Line, Curve, Cubic, Close, Fill, BitmapFill, GradientFill, EndFill, LineStyle };
    struct Command {
        explicit Command(Op o) : op(o) {}
        Op op;
        double v[6] = {0, 0, 0, 0, 0, 0};
        uint32_t color = 0;
        double alpha = 1;
        bool flag1 = false; // pixelHinting / repeat
        bool flag2 = false; // smooth / radial
        std::string s1;     // scaleMode / spread method
        std::string s2;     // caps
        std::string s3;     // joints
        Matrix matrix;
        std::shared_ptr<BitmapData> bitmap;
        std::vector<uint32_t> colors;
        std::vector<double> alphas;
        std::vector<double> ratios;
    };
    void push(Command c);
    void changed();
    uint64_t commandsKey() const;
    // Starts a closed sub-shape that begins at (x, y).
    void shapeStart(double x, double y);
    void arcPoints(double cx, double cy, double rx, double ry, double startAngle, double endAngle);

    std::vector<Command> commands_;
    double penX_ = 0;
    double penY_ = 0;
    uint64_t version_ = 0;
    int bitmapFills_ = 0; // commands that fill with a bitmap
    mutable uint64_t keyVersion_ = ~uint64_t(0);
    mutable uint64_t key_ = 0;
    // The paint bounds last asked for, for the drawing and matrix they hold.
    mutable uint64_t paintBoundsVersion_ = ~uint64_t(0);
    mutable Matrix paintBoundsMatrix_;
    mutable Rectangle paintBounds_;
    // The commands compiled for painting, bounds and hits (see GraphicsPainter).
    mutable std::shared_ptr<detail::CompiledGraphics> compiled_;

    // The object that shows this drawing, told of every change (none for a
    // drawing of its own). A copy belongs to whoever holds it, not to the
    // owner of the original.
    friend class Shape;
    friend class Sprite;
    struct Owner {
        const DisplayObject* object = nullptr;
        Owner() = default;
        Owner(const Owner&) {}
        Owner& operator=(const Owner&) { return *this; }
    };
    Owner owner_;
};

} // namespace platform
