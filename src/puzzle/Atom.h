#pragma once

#include <memory>
#include <vector>

#include "engine/Entity.h"
#include "puzzle/Electron.h"

namespace platform {
class Bitmap;
class BitmapData;
class DisplayObject;
class Sprite;
class TextField;
} // namespace platform

class Level;

// One atom on the level grid as the player sees it: a coloured disc with
// its element's letter, a ring of free-electron markers, a dashed border
// when the player controls it, and a hidden emblem for solved hydrogen
// levels. The rules decide where it goes and what it bonds to; the level
// animates its place here and draws its bonds from the rules' state (an
// atom keeps none of its own). Its element is its number of free electrons
// when unbonded, `maxBonds` (0 He, 1 H, 2 O, 3 N, 4 C, 5 P, 6 S).
class Atom : public net::reruveruz::Entity {
public:
    // x, y: the top-left pixel corner of the cell; level may be null (an
    // atom drawn only as a picture).
    Atom(Level* level, double x, double y, int tileCode);
    ~Atom() override;

    void render() override;

    // Rebuilds the cached pictures when the display scale or the player
    // state no longer match them.
    void makeGraphic();
    // Makes the markers on the first call and spreads the `free` visible
    // ones evenly from a random angle.
    void initElectrons(int free);
    // Re-spreads the markers, `free` of them visible, after the bonds
    // changed outside a move.
    void checkElectronCounts(int free);
    void updateElectronPositions();
    // Fades the letter out and the emblem in over `duration` updates.
    void showSigil(double duration);

    // A sprite showing the shared dashed circle, centred; radius 23 level
    // pixels, or `size` when one is given.
    static std::shared_ptr<platform::Sprite> createPlayerBorder(double size = -1);
    static std::shared_ptr<platform::TextField> createText(const std::string& text, const std::string& font,
                                                           double size, uint32_t color);

    bool willMove = false;
    bool isPlayer = false;
    bool willMove2 = false;
    Level* level = nullptr;
    int maxBonds = 1;
    double scale = 1;
    int id = 0;
    int sfxID = 0;
    int electronsVisible = 0;
    std::vector<std::unique_ptr<Electron>> electrons;
    std::shared_ptr<platform::Sprite> thisPlayerBorder;
    std::shared_ptr<platform::TextField> textField;
    double toX = 0;
    double toY = 0;
    int rotateOffset = 0;
    double sortValue = 0;
    std::shared_ptr<platform::Sprite> sprite;
    double cacheScale = 0;
    std::shared_ptr<platform::Bitmap> backgroundBitmap;
    std::shared_ptr<platform::Bitmap> textBitmap;
    std::shared_ptr<platform::Bitmap> sigilBitmap;
    bool renderedBonds = false;

    // The pool of sound variants still to hand out in the level being built.
    static inline std::vector<int> sfxIDList;
    // The model every player border copies (visible, scale, alpha) each frame.
    static std::shared_ptr<platform::Sprite> playerBorder;
    static std::shared_ptr<platform::BitmapData> playerBorderBitmap;

private:
    void spreadElectrons(double start, int free);
    // Puts the markers' discs and dots in the display list or takes them
    // out: while every marker shows as one picture they are not walked.
    void showMarkerPairs(bool shown);
};
