/*
 * Scales pictures and captures display objects into new bitmaps. resizeImage turns the requested
 * size and style into two scales and a drawing box, then enlarges in one draw or shrinks by
 * repeated halving. Both snapshot functions first cut out the clip, if given, and pass the result
 * to resizeImage when a size is asked for. Every new bitmap goes through newPicture, which throws
 * on sizes it cannot accept.
 */
#include "shell/ImageUtils.h"

#include <algorithm>
#include <cmath>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Error.h"
#include "platform/Matrix.h"
#include "platform/Rectangle.h"

namespace {

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int roundSize(double v) { return static_cast<int>(std::floor(v + 0.5)); }

std::string sizeText(double w, double h) {
    auto text = [](double v) {
        // Converting an infinite or NaN value to an integer is undefined, so such sizes are shown
        // as text instead.
        return std::isfinite(v) ? std::to_string(static_cast<long long>(std::floor(v + 0.5))) : std::string("NaN");
    };
    return text(w) + "x" + text(h);
}

std::shared_ptr<platform::BitmapData> newPicture(double w, double h, double resultW, double resultH) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too. The
    // sizes are tested before rounding: 0.6 throws although it would round to 1. The message shows
    // the final result's size, not that of an intermediate picture.
    if (!(w >= 1 && h >= 1 && w <= ImageUtils::MAX_SIDE && h <= ImageUtils::MAX_SIDE))
        throw platform::Error("Invalid BitmapData. Invalid width and height: " + sizeText(resultW, resultH) + ".");
    return std::make_shared<platform::BitmapData>(roundSize(w), roundSize(h), true, 0);
}

void drawScaled(platform::BitmapData& into, const platform::IBitmapDrawable& from, double sx, double sy, double dx,
                double dy) {
    platform::Matrix m;
    // Scaling comes first, so dx and dy are pixels of the target and are not scaled themselves.
    m.scale(sx, sy);
    m.translate(dx, dy);
    into.draw(from, &m, nullptr, "", nullptr, true);
}

} // namespace

std::shared_ptr<platform::BitmapData> ImageUtils::resizeImage(const platform::BitmapData& source, double width,
                                                              double height, const std::string& style) {
    const bool stretch = style == STRETCH, center = style == CENTER, crop = style == CROP;
    if (!stretch && !center && !crop && style != CONSTRAIN_PROPORTIONS)
        throw platform::Error("Invalid resizeStyle provided. Use options available on the ImageResizeStyle lookup class");
    const double srcW = source.width(), srcH = source.height();

    double sx = width / srcW, sy = height / srcH;
    // A side of 0 means "follow the other side", and two zeros keep the source's size. For 400 ×
    // 200 with width 0 and height 100, both scales become 0.5 and the width 200.
    if (width == 0 && height == 0) {
        sx = sy = 1;
        width = srcW;
        height = srcH;
    } else if (width == 0) {
        sx = sy;
        width = roundSize(srcW * sx);
    } else if (height == 0) {
        sy = sx;
        height = roundSize(srcH * sy);
    }
    if (!stretch) {
        // For 400 × 200 into 100 × 100 the scales are 0.25 and 0.5: the smaller gives 100 × 50,
        // which fits inside, the larger 200 × 100, which covers the square.
        const double s = crop ? std::max(sx, sy) : std::min(sx, sy);
        sx = sy = s;
    }

    // The box the picture is drawn into, in source pixels, and where the
    // source stands in it.
    double boxW = srcW, boxH = srcH, offX = 0, offY = 0;
    double resultW = roundSize(srcW * sx), resultH = roundSize(srcH * sy);
    if (stretch || center) {
        // Dividing by the scale turns the requested size into source pixels. Centring 400 × 200 in
        // 100 × 100 at scale 0.25 gives a box of 400 × 400 with the source 100 down.
        boxW = width / sx;
        boxH = height / sy;
        resultW = width;
        resultH = height;
        if (center) {
            offX = roundSize((boxW - srcW) / 2);
            offY = roundSize((boxH - srcH) / 2);
        }
    }
    // Catches negative sizes and an empty source, whose division gives infinity or NaN. The
    // halving below relies on positive scales, as a scale of 0 would keep start doubling forever.
    if (!(sx > 0 && sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        throw platform::Error("Invalid BitmapData. Invalid width and height: " + sizeText(resultW, resultH) + ".");

    if (sx >= 1 && sy >= 1) {
        auto result = newPicture(resultW, resultH, resultW, resultH);
        // The offsets are in source pixels, so they are scaled to match the target.
        drawScaled(*result, source, sx, sy, offX * sx, offY * sy);
        return result;
    }

    // Down by halves: start at the smallest power-of-two multiple of the
    // target that is at least 1 (one step lower for targets below a half,
    // so the first picture is never bigger than the source needs).
    auto start = [](double target) {
        // 0.7 starts at 1.4 and 0.3 at 0.6, so that one halving reaches either; 0.25 starts at
        // 0.5.
        double f = target;
        while (f < 1)
            f *= 2;
        if (target < 0.5)
            f /= 2;
        return f;
    };
    double wx = start(sx), wy = start(sy);
    auto picture = newPicture(boxW * wx, boxH * wy, resultW, resultH);
    drawScaled(*picture, source, wx, wy, offX * wx, offY * wy);
    for (;;) {
        wx /= 2;
        wy /= 2;
        // Each axis stops on its own, which matters when stretching: one may need more halvings
        // than the other, or none. Doubling and halving are exact in floating point at these
        // scales, so the last step meets its target by equality.
        const bool halveX = sx <= wx, halveY = sy <= wy;
        if (!halveX && !halveY)
            break;
        const double w = halveX ? roundSize(picture->width() / 2.0) : picture->width();
        const double h = halveY ? roundSize(picture->height() / 2.0) : picture->height();
        auto next = newPicture(w, h, resultW, resultH);
        // The scale comes from the rounded sizes, so the drawing fills the new picture: a width of
        // 101 becomes 51, at scale 51 / 101.
        drawScaled(*next, *picture, w / picture->width(), h / picture->height(), 0, 0);
        picture->dispose();
        picture = next;
    }
    return picture;
}

std::shared_ptr<platform::BitmapData> ImageUtils::snapshot(const std::shared_ptr<platform::BitmapData>& source,
                                                           double width, double height, const std::string& style,
                                                           const std::optional<platform::Rectangle>& clip) {
    if (!source)
        return nullptr;
    std::shared_ptr<platform::BitmapData> capture = source;
    if (clip) {
        capture = newPicture(roundSize(clip->width), roundSize(clip->height), clip->width, clip->height);
        // Shifting by the negative corner brings the clip's top left to 0, 0; what falls outside
        // the new picture is cut off.
        drawScaled(*capture, *source, 1, 1, -clip->x, -clip->y);
    }
    // Without a clip this is the source itself, not a copy, so disposing of the result would
    // dispose of the source.
    if (width == 0 && height == 0)
        return capture;
    auto resized = resizeImage(*capture, width, height, style);
    // Only a picture made here may be disposed of; without a clip, capture is the caller's own.
    if (capture != source)
        capture->dispose();
    return resized;
}

std::shared_ptr<platform::BitmapData> ImageUtils::snapshot(const platform::DisplayObject& source, double width,
                                                           double height, const std::string& style,
                                                           const std::optional<platform::Rectangle>& clip) {
    std::shared_ptr<platform::BitmapData> capture;
    if (clip) {
        capture = newPicture(roundSize(clip->width), roundSize(clip->height), clip->width, clip->height);
        drawScaled(*capture, source, 1, 1, -clip->x, -clip->y);
    } else {
        capture = newPicture(roundSize(source.width()), roundSize(source.height()), source.width(), source.height());
        drawScaled(*capture, source, 1, 1, 0, 0);
    }
    if (width == 0 && height == 0)
        return capture;
    auto resized = resizeImage(*capture, width, height, style);
    // Unlike in the bitmap version, capture is always made here, so it can go unconditionally once
    // resized.
    capture->dispose();
    return resized;
}
