// The room the results view's molecules turn in: above the science card,
// clear of it and of the screen's edges, wherever the window's shape puts
// the card.

#include <algorithm>
#include <cmath>

#include "engine/FP.h"
#include "levelselect/ResultsScreen.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "puzzle/Bonds.h"
#include "puzzle/Level.h"
#include "widgets/ValueTween.h"
#include "shell/G.h"

using net::reruveruz::FP;

namespace {

// The ring's glide takes a second; the molecules move into their room with it.
constexpr double GLIDE_FRAMES = 60;

} // namespace

// The level draws its sprite scaled and shifted inside the window, so the centre is taken through
// the same steps: board pixels times tileSize / TW, then the background's offset less the rows
// before minY, then the sprite's own scale and position. applyRoom undoes the last step, so the
// two must change together.
double ResultsScreen::boardCentreY() const {
    if (!level || !level->sprite || !level->bgContainer) return FP::height / 2.0;
    const double k = level->tileSize / static_cast<double>(G::TW);
    const double top = level->bgContainer->y() - level->minY * level->tileSize;
    return level->sprite->y() + level->sprite->scaleY() * (top + k * boardCenter().y);
}

ResultsScreen::Room ResultsScreen::roomFor(double top, double bottom, double halfWidth, double preferredY,
                                           double levelReach) const {
    Room room;
    room.centreY = preferredY;
    if (!level || !level->sprite) return room;
    const double reachPixels = levelReach * level->tileSize / G::TW * level->sprite->scaleY();
    // Never below 1, so a card that leaves no height cannot make the scale zero or negative.
    const double space = std::max(1.0, std::min((bottom - top) / 2, halfWidth));
    // With top 10, bottom 410 and halfWidth 300 the space is 200. A reach of 250 gives scale 0.8,
    // and the centre can then only be 210; a reach of 100 keeps scale 1 and lets the centre lie
    // between 110 and 310.
    room.scale = reachPixels > space ? space / reachPixels : 1;
    const double r = reachPixels * room.scale;
    // Nearest the place asked for; clear of the card below before the top.
    room.centreY = std::min(std::max(preferredY, top + r), bottom - r);
    return room;
}

ResultsScreen::Room ResultsScreen::roomAboveCard() const {
    const double margin = std::ceil(FP::height / 60.0);
    double bottom = FP::height - margin;
    // A card with nothing on it has a bitmap of no height and takes no room.
    if (textSprite && textSprite->bitmapData() && textSprite->bitmapData()->height() > 0)
        bottom = textSprite->y() - margin;
    return roomFor(margin, bottom, FP::width / 2.0 - margin, boardCentreY(), turningReach);
}

void ResultsScreen::placeMolecules(const Room& room, bool atOnce) {
    room_ = room;
    // A glide still running would go on writing roomProgress_ against the new one.
    if (roomTween_) roomTween_->cancel();
    roomTween_ = nullptr;
    roomProgress_ = atOnce ? 1 : 0;
    applyRoom();
    if (atOnce) return;
    std::weak_ptr<bool> alive = alive_;
    roomTween_ = ValueTween::start(*FP::tweener, 0, 1, GLIDE_FRAMES, [this, alive](double t) {
        // Tested before any member is touched, since the tween may run after the view is gone.
        if (!alive.lock()) return;
        roomProgress_ = t;
        applyRoom();
    });
}

void ResultsScreen::applyRoom() {
    if (!level || !level->sprite || !level->bgContainer || !level->bonds) return;
    // The layers as the level lays them out, and the board's centre in them.
    const double k = level->tileSize / static_cast<double>(G::TW);
    const platform::Point b = boardCenter();
    const double cx = level->bgContainer->x() - level->minX * level->tileSize + k * b.x;
    const double cy = level->bgContainer->y() - level->minY * level->tileSize + k * b.y;
    const double sy = level->sprite->scaleY() != 0 ? level->sprite->scaleY() : 1;
    // From screen pixels into the sprite's own coordinates, where the layers are placed.
    const double toY = (room_.centreY - level->sprite->y()) / sy;

    const double scale = k * FP::lerp(1, room_.scale, roomProgress_);
    const double y = FP::lerp(cy, toY, roomProgress_);
    for (const auto& layer : {std::static_pointer_cast<platform::DisplayObject>(level->heliumLayer),
                              std::static_pointer_cast<platform::DisplayObject>(level->bonds->shape),
                              std::static_pointer_cast<platform::DisplayObject>(level->atomLayer),
                              std::static_pointer_cast<platform::DisplayObject>(level->playerLayer)}) {
        if (!layer) continue;
        // Puts the board's centre at cx whatever the scale: with b.x 100 and cx 300, x is 200 at
        // scale 1 and 250 at scale 0.5. Only the height of the centre moves.
        layer->setX(cx - scale * b.x);
        layer->setY(y - scale * b.y);
        layer->setScaleX(scale);
        layer->setScaleY(scale);
    }
}
