#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Graphics.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/DrawingRasters.h"
#include "platform/detail/Paint.h"

namespace platform::detail {

namespace {

enum class PathOp { Move, Line, Cubic, Close };
struct Seg {
    PathOp op;
    double v[6];
};

// The drawing split into what is painted together: a fill with the lines
// drawn while it was open, or lines drawn with no fill. Their segments lie
// in two lists shared by the whole drawing (fills' and lines'), each item
// and line run holding its stretch of one of them.
struct Run {
    const void* style; // the LineStyle command
    size_t begin, end; // of the lines' segments
};
struct Item {
    const void* fill = nullptr; // a Fill, BitmapFill or GradientFill command
    size_t pathBegin = 0, pathEnd = 0; // of the fills' segments
    size_t runBegin = 0, runEnd = 0;
};

template <class Cmd>
bool hasLine(const Cmd* style) {
    return style && !std::isnan(style->v[0]) && style->v[0] >= 0;
}

} // namespace

// What a Graphics keeps of its last compilation. The items point into the
// owner's commands, so they serve only the object that made them (a copied
// Graphics holds its original's) and only while its version holds. A
// drawing made anew every frame compiles into the lists of the last one.
struct CompiledGraphics {
    const Graphics* owner = nullptr;
    uint64_t version = 0;
    std::vector<Item> items;
    std::vector<Run> runs;
    std::vector<Seg> fills;
    std::vector<Seg> lines;
    // Bounds without and with strokes, once asked for.
    mutable std::optional<Rectangle> bounds[2];

    std::span<const Seg> path(const Item& i) const { return {fills.data() + i.pathBegin, i.pathEnd - i.pathBegin}; }
    std::span<const Run> strokes(const Item& i) const { return {runs.data() + i.runBegin, i.runEnd - i.runBegin}; }
    std::span<const Seg> segs(const Run& r) const { return {lines.data() + r.begin, r.end - r.begin}; }
};

// Friend access to the command list lives in this one struct.
struct GraphicsCompiler {
    using G = Graphics;
    using Cmd = Graphics::Command;
    using Op = Graphics::Op;

    // The drawing compiled once for each version of its commands: bounds,
    // paint bounds and painting each walk it, often in one frame.
    static const CompiledGraphics& compiled(const Graphics& g) {
        std::shared_ptr<CompiledGraphics>& c = g.compiled_;
        if (c && c->owner == &g && c->version == g.version_) return *c;
        if (!c || c->owner != &g) c = std::make_shared<CompiledGraphics>();
        c->owner = &g;
        c->version = g.version_;
        c->bounds[0] = c->bounds[1] = std::nullopt;
        compile(g, *c);
        return *c;
    }

    static void compile(const Graphics& g, CompiledGraphics& out) {
        out.items.clear();
        out.runs.clear();
        out.fills.clear();
        out.lines.clear();
        Item cur;
        const Cmd* line = nullptr;
        double px = 0, py = 0; // pen
        double sx = 0, sy = 0; // start of the current sub-path
        auto hasRuns = [&] { return cur.runEnd > cur.runBegin; };
        auto startRun = [&] {
            if (!hasLine(line)) return;
            out.lines.push_back(Seg{PathOp::Move, {px, py}});
            out.runs.push_back(Run{line, out.lines.size() - 1, out.lines.size()});
            cur.runEnd = out.runs.size();
        };
        auto flush = [&] {
            if (cur.fill || hasRuns()) out.items.push_back(cur);
            cur = Item{nullptr, out.fills.size(), out.fills.size(), out.runs.size(), out.runs.size()};
            startRun();
        };
        auto add = [&](const Seg& s) {
            if (cur.fill) {
                out.fills.push_back(s);
                cur.pathEnd = out.fills.size();
            }
            // The item's last run is the last of all, its segments the last ones.
            if (hasRuns() && hasLine(line)) {
                out.lines.push_back(s);
                out.runs.back().end = out.lines.size();
            }
        };
        for (const Cmd& c : g.commands_) {
            switch (c.op) {
            case G::Op::Fill:
            case G::Op::BitmapFill:
            case G::Op::GradientFill:
                flush();
                cur.fill = &c;
                out.fills.push_back(Seg{PathOp::Move, {px, py}});
                cur.pathEnd = out.fills.size();
                sx = px;
                sy = py;
                break;
            case G::Op::EndFill:
                if (cur.fill) flush();
                break;
            case G::Op::LineStyle:
                line = &c;
                startRun();
                break;
            case G::Op::Move:
                px = sx = c.v[0];
                py = sy = c.v[1];
                add(Seg{PathOp::Move, {px, py}});
                break;
            case G::Op::Line:
                px = c.v[0];
                py = c.v[1];
                add(Seg{PathOp::Line, {px, py}});
                break;
            case G::Op::Curve: {
                // A quadratic as the cubic with the same shape.
                double cx = c.v[0], cy = c.v[1], ax = c.v[2], ay = c.v[3];
                add(Seg{PathOp::Cubic,
                        {px + 2.0 / 3.0 * (cx - px), py + 2.0 / 3.0 * (cy - py), ax + 2.0 / 3.0 * (cx - ax),
                         ay + 2.0 / 3.0 * (cy - ay), ax, ay}});
                px = ax;
                py = ay;
                break;
            }
            case G::Op::Cubic:
                add(Seg{PathOp::Cubic, {c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]}});
                px = c.v[4];
                py = c.v[5];
                break;
            case G::Op::Close:
                add(Seg{PathOp::Close, {}});
                px = sx;
                py = sy;
                break;
            }
        }
        if (cur.fill || hasRuns()) out.items.push_back(cur);
    }
};

namespace {

using Cmd = GraphicsCompiler::Cmd;
using GOp = GraphicsCompiler::Op;

const Cmd& cmd(const void* p) { return *static_cast<const Cmd*>(p); }

void colorOf(uint32_t rgb, double alpha, const ColorTransform& ct, double out[4]) {
    auto ch = [](double v, double m, double o) {
        double r = v * m + o;
        return r > 0 ? std::min(r, 255.0) / 255.0 : 0.0; // NaN too
    };
    if (!(alpha > 0)) alpha = 0;
    out[0] = ch(double((rgb >> 16) & 0xFF), ct.redMultiplier, ct.redOffset);
    out[1] = ch(double((rgb >> 8) & 0xFF), ct.greenMultiplier, ct.greenOffset);
    out[2] = ch(double(rgb & 0xFF), ct.blueMultiplier, ct.blueOffset);
    out[3] = ch(std::clamp(alpha, 0.0, 1.0) * 255.0, ct.alphaMultiplier, ct.alphaOffset);
}

// Lays the segments into cairo's path. With `snap`, end points go to the
// device pixel grid (pixel centres for odd line widths) and the path is
// built in device space.
void buildPath(cairo_t* cr, std::span<const Seg> segs, const Matrix& m, bool snap, double deviceWidth) {
    cairo_new_path(cr);
    for (const Seg& s : segs)
        for (double v : s.v)
            if (!std::isfinite(v)) return; // a broken drawing is left out, not half drawn
    if (!snap) {
        for (const Seg& s : segs) {
            switch (s.op) {
            case PathOp::Move: cairo_move_to(cr, s.v[0], s.v[1]); break;
            case PathOp::Line: cairo_line_to(cr, s.v[0], s.v[1]); break;
            case PathOp::Cubic: cairo_curve_to(cr, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]); break;
            case PathOp::Close: cairo_close_path(cr); break;
            }
        }
        return;
    }
    bool odd = int(std::floor(deviceWidth + 0.5)) % 2 == 1;
    auto snapP = [&](double x, double y) {
        Point p = m.transformPoint({x, y});
        if (odd) return Point{std::floor(p.x) + 0.5, std::floor(p.y) + 0.5};
        return Point{std::floor(p.x + 0.5), std::floor(p.y + 0.5)};
    };
    for (const Seg& s : segs) {
        switch (s.op) {
        case PathOp::Move: {
            Point p = snapP(s.v[0], s.v[1]);
            cairo_move_to(cr, p.x, p.y);
            break;
        }
        case PathOp::Line: {
            Point p = snapP(s.v[0], s.v[1]);
            cairo_line_to(cr, p.x, p.y);
            break;
        }
        case PathOp::Cubic: {
            Point a = m.transformPoint({s.v[0], s.v[1]}), b = m.transformPoint({s.v[2], s.v[3]});
            Point p = snapP(s.v[4], s.v[5]);
            cairo_curve_to(cr, a.x, a.y, b.x, b.y, p.x, p.y);
            break;
        }
        case PathOp::Close: cairo_close_path(cr); break;
        }
    }
}

bool hasDrawing(std::span<const Seg> segs) {
    for (const Seg& s : segs)
        if (s.op != PathOp::Move) return true;
    return false;
}

double deviceScale(const Matrix& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

// The pen width in device pixels, and whether it ignores the object's scale.
double strokeWidth(const Cmd& style, const Matrix& m, bool& deviceSpace) {
    double t = style.v[0];
    deviceSpace = style.s1 == "none" || t == 0;
    if (t == 0) return 1; // hairline
    return deviceSpace ? t : t * deviceScale(m);
}

void setStrokeStyle(cairo_t* cr, const Cmd& style) {
    cairo_set_line_cap(cr, style.s2 == "none" ? CAIRO_LINE_CAP_BUTT
                           : style.s2 == "square" ? CAIRO_LINE_CAP_SQUARE
                                                  : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, style.s3 == "miter" ? CAIRO_LINE_JOIN_MITER
                            : style.s3 == "bevel" ? CAIRO_LINE_JOIN_BEVEL
                                                  : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, std::max(1.0, std::isnan(style.v[1]) ? 3.0 : style.v[1]));
}

// The gradient square runs from −h to h on both axes (h being
// Matrix::kGradientHalfSide), and `box` places it in the shape's space.
// Pixman works in 16.16 fixed point: pattern coordinates must stay within
// ±32768 for every pixel painted. The inverse of a thin box scales by 2h
// over its thickness (a box one pixel high leaves the range twenty rows
// down, and cairo then paints nothing), so the box is not handed to cairo
// as the pattern matrix.
//
// A linear gradient's colour depends only on where a point falls along the
// square's x axis: u = the x of the inverse, whose gradient in the shape's
// space is the inverse's first row. Its end points are given in the shape's
// space: from the point where u = −h along that row's direction to
// where u = h. Exact for any box, turned or with unequal sides.
cairo_pattern_t* linearGradient(const Matrix& box) {
    Matrix inverse = box;
    inverse.invert();
    const double gx = inverse.a, gy = inverse.c;
    const double span = 2 * Matrix::kGradientHalfSide / (gx * gx + gy * gy);
    const Point from = box.transformPoint({-Matrix::kGradientHalfSide, 0});
    return cairo_pattern_create_linear(from.x, from.y, from.x + gx * span, from.y + gy * span);
}

// A radial gradient keeps the box as its pattern matrix (an ellipse has no
// other form in cairo), over a unit circle rather than one of radius h:
// pattern coordinates then grow by at most two per pixel of a one-pixel box.
cairo_pattern_t* radialGradient(const Matrix& box, double focalPointRatio) {
    cairo_pattern_t* p = cairo_pattern_create_radial(focalPointRatio, 0, 0, 0, 0, 1);
    Matrix toUnit = box;
    toUnit.invert();
    const double toRadius = 1 / Matrix::kGradientHalfSide;
    toUnit.concat(Matrix(toRadius, 0, 0, toRadius, 0, 0));
    cairo_matrix_t cm = toCairo(toUnit);
    cairo_pattern_set_matrix(p, &cm);
    return p;
}

// Whether cairo can paint the fill through m (the shape's space to the
// target's pixels). A bitmap fill and a radial gradient reach cairo through
// a pattern matrix, whose picture (the bitmap's pixels, the unit circle)
// is held to an object's limit: shrunk further, cairo refuses the paint,
// and a drawing too large to keep as a picture is painted straight on the
// frame. A linear gradient reaches it as two points in the shape's space,
// whose box need only invert.
bool fillPaintable(const Cmd& fill, const Matrix& m) {
    switch (fill.op) {
    case GOp::Fill: return true;
    case GOp::BitmapFill: return paintable(multiply(fill.matrix, m));
    case GOp::GradientFill:
        if (!fill.flag2) return invertible(fill.matrix);
        // The unit circle in the shape's space: radialGradient's pattern matrix inverted.
        return paintable(multiply(
            multiply(Matrix(Matrix::kGradientHalfSide, 0, 0, Matrix::kGradientHalfSide, 0, 0), fill.matrix), m));
    default: return false;
    }
}

cairo_pattern_t* fillPattern(const Cmd& fill, const Matrix& m, const ColorTransform& ct, PictureCache& scratch,
                             double& alpha) {
    alpha = 1;
    if (!fillPaintable(fill, m)) return nullptr;
    switch (fill.op) {
    case GOp::Fill: {
        double c[4];
        colorOf(fill.color, fill.alpha, ct, c);
        return cairo_pattern_create_rgba(c[0], c[1], c[2], c[3]);
    }
    case GOp::GradientFill: {
        cairo_pattern_t* p = fill.flag2 ? radialGradient(fill.matrix, fill.v[0]) : linearGradient(fill.matrix);
        for (size_t i = 0; i < fill.colors.size(); ++i) {
            double c[4];
            colorOf(fill.colors[i], fill.alphas[i], ct, c);
            cairo_pattern_add_color_stop_rgba(p, std::clamp(fill.ratios[i] / 255.0, 0.0, 1.0), c[0], c[1], c[2], c[3]);
        }
        cairo_pattern_set_extend(p, fill.s1 == "reflect" ? CAIRO_EXTEND_REFLECT
                                    : fill.s1 == "repeat" ? CAIRO_EXTEND_REPEAT
                                                          : CAIRO_EXTEND_PAD);
        return p;
    }
    case GOp::BitmapFill: {
        const BitmapData& b = *fill.bitmap;
        cairo_surface_t* s = nullptr;
        if (ct.isAlphaOnly()) {
            s = BitmapAccess::surface(b);
            alpha = ct.alphaMultiplier;
        } else {
            s = scratch.ensure(b.width(), b.height());
            if (s) {
                cairo_surface_flush(s);
                auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
                int stride = cairo_image_surface_get_stride(s) / 4;
                for (int y = 0; y < b.height(); ++y)
                    for (int x = 0; x < b.width(); ++x)
                        data[size_t(y) * stride + x] = premultiply(ct.apply(b.pixels()[size_t(y) * b.width() + x]));
                cairo_surface_mark_dirty(s);
            }
        }
        if (!s) return nullptr;
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        Matrix inv = fill.matrix;
        inv.invert();
        cairo_matrix_t cm = toCairo(inv);
        cairo_pattern_set_matrix(p, &cm);
        cairo_pattern_set_extend(p, fill.flag1 ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(p, fill.flag2 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        return p;
    }
    default:
        return nullptr;
    }
}

// Scratch context for geometric queries.
cairo_t* queryContext() {
    static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    static cairo_t* cr = cairo_create(s);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    return cr;
}

// Bounding box of a cubic from p0 (exact, through the extremes of each axis).
void cubicExtent(double p0, double p1, double p2, double p3, double& lo, double& hi) {
    auto at = [&](double t) {
        double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    };
    lo = std::min(lo, p3);
    hi = std::max(hi, p3);
    // Derivative / 3: a t² + b t + c
    double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    auto consider = [&](double t) {
        if (t > 0 && t < 1) {
            double v = at(t);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12) consider(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    double sq = std::sqrt(disc);
    consider((-b + sq) / (2 * a));
    consider((-b - sq) / (2 * a));
}

struct Box {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void add(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // A move alone draws nothing, so the box holds the start of every
    // segment that is drawn: the start of each sub-path as well as the
    // first (a drawing of separate lines is one run of moves and lines).
    void addSegs(std::span<const Seg> segs, double pad) {
        Box b;
        double px = 0, py = 0;
        bool any = false;
        for (const Seg& s : segs) {
            switch (s.op) {
            case PathOp::Move:
                px = s.v[0];
                py = s.v[1];
                break;
            case PathOp::Line:
                b.add(px, py);
                b.add(s.v[0], s.v[1]);
                any = true;
                px = s.v[0];
                py = s.v[1];
                break;
            case PathOp::Cubic:
                any = true;
                b.add(px, py);
                cubicExtent(px, s.v[0], s.v[2], s.v[4], b.x0, b.x1);
                cubicExtent(py, s.v[1], s.v[3], s.v[5], b.y0, b.y1);
                px = s.v[4];
                py = s.v[5];
                break;
            case PathOp::Close: break;
            }
        }
        if (!any) return;
        add(b.x0 - pad, b.y0 - pad);
        add(b.x1 + pad, b.y1 + pad);
    }
};

} // namespace

void GraphicsPainter::paint(cairo_t* cr, const Graphics& g, const Matrix& m, const ColorTransform& ct) {
    const CompiledGraphics& d = GraphicsCompiler::compiled(g);
    if (d.items.empty()) return;
    cairo_save(cr);
    cairo_matrix_t cm = toCairo(m);
    PictureCache scratch;
    for (const Item& item : d.items) {
        if (item.fill && hasDrawing(d.path(item))) {
            double alpha = 1;
            cairo_pattern_t* p = fillPattern(cmd(item.fill), m, ct, scratch, alpha);
            if (p) {
                cairo_set_matrix(cr, &cm);
                buildPath(cr, d.path(item), m, false, 0);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_set_source(cr, p);
                if (alpha >= 1) {
                    cairo_fill(cr);
                } else {
                    cairo_save(cr);
                    cairo_clip(cr);
                    cairo_paint_with_alpha(cr, alpha);
                    cairo_restore(cr);
                }
                cairo_pattern_destroy(p);
            }
        }
        for (const Run& run : d.strokes(item)) {
            if (!hasDrawing(d.segs(run))) continue;
            const Cmd& style = cmd(run.style);
            bool deviceSpace = false;
            double w = strokeWidth(style, m, deviceSpace);
            if (!std::isfinite(w) || w <= 0) continue;
            bool snap = style.flag1;
            double c[4];
            colorOf(style.color, style.alpha, ct, c);
            if (snap) {
                cairo_identity_matrix(cr);
            } else {
                cairo_set_matrix(cr, &cm);
            }
            buildPath(cr, d.segs(run), m, snap, w);
            // Widths are set in device space so non-uniform scales keep round pens.
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, w);
            setStrokeStyle(cr, style);
            cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

bool GraphicsPainter::hit(const Graphics& g, double x, double y, bool strokes) {
    const CompiledGraphics& d = GraphicsCompiler::compiled(g);
    cairo_t* cr = queryContext();
    for (const Item& item : d.items) {
        if (item.fill && hasDrawing(d.path(item))) {
            buildPath(cr, d.path(item), Matrix(), false, 0);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            if (cairo_in_fill(cr, x, y)) return true;
        }
        if (!strokes) continue;
        for (const Run& run : d.strokes(item)) {
            if (!hasDrawing(d.segs(run))) continue;
            const Cmd& style = cmd(run.style);
            buildPath(cr, d.segs(run), Matrix(), false, 0);
            cairo_set_line_width(cr, std::max(1.0, style.v[0]));
            setStrokeStyle(cr, style);
            if (cairo_in_stroke(cr, x, y)) return true;
        }
    }
    cairo_new_path(cr);
    return false;
}

namespace {
Rectangle boundsWith(const Graphics& g, bool withStrokes, const Matrix* m) {
    const CompiledGraphics& d = GraphicsCompiler::compiled(g);
    Box box;
    for (const Item& item : d.items) {
        if (item.fill) box.addSegs(d.path(item), 0);
        for (const Run& run : d.strokes(item)) {
            const Cmd& style = cmd(run.style);
            double pad = 0;
            if (withStrokes) {
                double t = style.v[0] == 0 ? 1 : style.v[0];
                pad = t / 2;
                if (m) {
                    bool deviceSpace = false;
                    double w = strokeWidth(style, *m, deviceSpace);
                    double s = deviceScale(*m);
                    if (deviceSpace) pad = s > 0 ? w / 2 / s : 0;
                    // Miter joins reach miterLimit half-widths out, square caps √2.
                    double reach = style.s3 == "miter" ? std::max(1.5, std::isnan(style.v[1]) ? 3.0 : style.v[1]) : 1.5;
                    pad = pad * reach + (s > 0 ? 1 / s : 0);
                }
            }
            box.addSegs(d.segs(run), pad);
        }
    }
    if (!(box.x1 >= box.x0)) return {};
    return {box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
}
} // namespace

Rectangle GraphicsPainter::bounds(const Graphics& g, bool withStrokes) {
    std::optional<Rectangle>& kept = GraphicsCompiler::compiled(g).bounds[withStrokes ? 1 : 0];
    if (!kept) kept = boundsWith(g, withStrokes, nullptr);
    return *kept;
}

Rectangle GraphicsPainter::paintBounds(const Graphics& g, const Matrix& m) {
    // Asked for every frame (to find what a frame changed) while most
    // drawings and their places stay as they were.
    const Matrix& last = g.paintBoundsMatrix_;
    if (g.paintBoundsVersion_ == g.version_ && last.a == m.a && last.b == m.b && last.c == m.c && last.d == m.d &&
        last.tx == m.tx && last.ty == m.ty)
        return g.paintBounds_;
    Rectangle r = boundsWith(g, true, &m);
    // Zero-width or zero-height drawings still get a pixel for anti-aliasing.
    if (r.width <= 0 || r.height <= 0) r.inflate(r.width <= 0 ? 0.5 : 0, r.height <= 0 ? 0.5 : 0);
    g.paintBoundsVersion_ = g.version_;
    g.paintBoundsMatrix_ = m;
    g.paintBounds_ = r;
    return r;
}

bool GraphicsPainter::rasterShared(cairo_surface_t* s, const Graphics& g, const Matrix& m, const ColorTransform& ct) {
    DrawingRasters::Key key;
    key.content = g.contentKey();
    key.toPicture = m;
    key.colorTransform = ct;
    key.width = cairo_image_surface_get_width(s);
    key.height = cairo_image_surface_get_height(s);
    return DrawingRasters::local().fill(key, s, [&](cairo_t* cr) { paint(cr, g, m, ct); });
}

void GraphicsPainter::renderContent(RenderState& st, std::unique_ptr<PictureCache>& cache, const Graphics& g) {
    if (g.empty()) return;
    if (!cache) cache = std::make_unique<PictureCache>();
    // Keyed by what the picture shows, not by the drawing's version: a
    // drawing made anew each frame (the bonds of a level) is rasterised
    // again only when it comes out different, and a bitmap it fills with
    // shows its new pixels.
    paintCached(st, cache.get(), &g, g.contentKey(), paintBounds(g, st.matrix),
                [&g](cairo_t* cr, const Matrix& m, const ColorTransform& ct) { paint(cr, g, m, ct); },
                [&g](cairo_surface_t* s, const Matrix& m, const ColorTransform& ct) { return rasterShared(s, g, m, ct); });
}

DisplayObject::LaidPicture GraphicsPainter::laidPicture(std::unique_ptr<PictureCache>& cache, const Graphics& g,
                                                        const Matrix& m) {
    if (g.empty()) return {};
    if (!cache) cache = std::make_unique<PictureCache>();
    double own = 1, x = 0, y = 0;
    if (!cachedPicture(
            m, ColorTransform(), cache.get(), &g, g.contentKey(), paintBounds(g, m),
            [&g](cairo_t* cr, const Matrix& pm, const ColorTransform& ct) { paint(cr, g, pm, ct); },
            [&g](cairo_surface_t* s, const Matrix& pm, const ColorTransform& ct) { return rasterShared(s, g, pm, ct); },
            own, x, y) ||
        !(own >= 1) || cairo_image_surface_get_format(cache->surface) != CAIRO_FORMAT_ARGB32)
        return {};
    cairo_surface_flush(cache->surface);
    return {cache->surface, int(x), int(y)};
}

bool GraphicsPainter::layOver(std::unique_ptr<PictureCache>& cache, const Graphics& g, const Matrix& m, double alpha,
                              cairo_surface_t* frame, const std::vector<PixelRect>& areas) {
    const DisplayObject::LaidPicture picture = laidPicture(cache, g, m);
    if (!picture.surface) return false;
    overAreas(frame, picture.surface, picture.x, picture.y, areas, alpha);
    return true;
}

} // namespace platform::detail
