#pragma once

// Platform-internal: walking the display list to paint it or to find what
// lies under a point.

#include "platform/DisplayObject.h"
#include "platform/DisplayObjectContainer.h"
#include "platform/InteractiveObject.h"
#include <vector>

#include "platform/detail/Cairo.h"
#include "platform/detail/FrameDamage.h"

namespace platform::detail {

class Renderer {
public:
    // Paints `o` placed by its own transform under the parent state `parent`.
    static void renderChild(const RenderState& parent, const DisplayObject& o);
    // Paints `o` with `st` as its own state (its own transform not applied):
    // the root of BitmapData::draw.
    static void renderRoot(const RenderState& st, const DisplayObject& o);
};

class SceneCollector {
public:
    // The items the children of `root` paint, in order, into a frame of
    // width × height pixels reached through `toPixels`.
    static void collect(const DisplayObjectContainer& root, const Matrix& toPixels, int width, int height,
                        std::vector<SceneItem>& out);
    // The same for the stage's frames: a branch in which nothing changed
    // since `last` was collected takes its items from there, brought up to
    // date for new pixels when `newPixels`. `last` counts only when it is
    // what the walk that returned `lastWalk` collected from this root (the
    // root's last walk), when the place counter stood at `placedAt`;
    // otherwise every branch is walked. `changed`, when known, holds the
    // bitmap data whose pixels changed since, sorted: taken items showing
    // none of them stay as they were. Returns this walk's number.
    static uint64_t collectFrom(const DisplayObjectContainer& root, const Matrix& toPixels, int width, int height,
                                const std::vector<SceneItem>* last, uint64_t lastWalk, uint64_t placedAt,
                                bool newPixels, std::vector<SceneItem>& out,
                                const std::vector<const void*>* changed = nullptr);
    // The items of the last collect brought up to date, when nothing but the
    // pixels of bitmaps of unchanged size changed since (no object moved,
    // came, went or changed otherwise): the same as collecting again. False,
    // with `items` spoilt, when one of them cannot be made again that way (a
    // layered group, or a turned bitmap whose area follows its pixels).
    // `changed` as for collectFrom. The items of `last` keep their drawing
    // logs only where their pixels may have changed; the rest go to `items`
    // (all of them stay when false is returned).
    static bool refresh(std::vector<SceneItem>& last, std::vector<SceneItem>& items,
                        const std::vector<const void*>* changed = nullptr);
    // A key for everything that decides the pixels `o` paints when drawn
    // into a bitmap as the root of a draw (its own placement left out),
    // clipped to `clip` of the bitmap's pixels.
    static uint64_t drawKey(const DisplayObject& o, const Matrix& matrix, const ColorTransform& colorTransform,
                            cairo_operator_t op, const PixelRect& clip);
};

class HitTester {
public:
    // The drawn shape of o (children included, visible parts only) covers the stage point.
    static bool hitsShape(const DisplayObject& o, double stageX, double stageY);
    // The object that receives a pointer event at the stage point among
    // o and its descendants (nullptr: the pointer passes through).
    static InteractiveObject* target(const DisplayObject& o, double stageX, double stageY);
};

} // namespace platform::detail
