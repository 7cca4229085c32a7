/*
 * Turns a LevelData into a playable, drawn level and ties it to the window, the input and the
 * sound. The rules' puzzle owns the true state; the Atom objects here are its picture, matched by
 * id, and syncFromRules copies from the rules to the view. build runs once from the constructor
 * and makes layers, atoms, corner pieces, label and History in that order, each step using the
 * ones before. centerLevel then lays everything out for the window's size and can be run again,
 * while begin and end attach the level to the shared containers and input hooks and detach it.
 */
#include "puzzle/Level.h"

#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "data/LevelDataLevel.h"
#include "data/SaveData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/graphics/Image.h"
#include "engine/utils/Ease.h"
#include "widgets/Button.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Matrix.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "puzzle/Atom.h"
#include "puzzle/Bonds.h"
#include "puzzle/CornerPiece.h"
#include "puzzle/History.h"
#include "puzzle/LevelResults.h"
#include "puzzle/LevelBookkeeping.h"
#include "puzzle/LevelText.h"
#include "shell/MyInput.h"
#include "widgets/ValueTween.h"
#include "rules/LevelBoard.h"
#include "puzzle/LevelInput.h"
#include "shell/Audio.h"
#include "shell/CopyPaste.h"
#include "shell/G.h"
#include "shell/Settings.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Ease;

namespace {

// Data passed in wins, whatever the number. Otherwise 0 means the editor's level and other numbers
// index the table; an absent level throws here, before the board is made from it.
std::shared_ptr<LevelData> resolveSource(std::shared_ptr<LevelData> levelData, int levelNumber) {
    if (levelData) return levelData;
    if (levelNumber == 0) {
        if (Level::editorLevel) return Level::editorLevel;
        throw platform::Error("There is no editor level to play.");
    }
    if (levelNumber < 0 || levelNumber >= static_cast<int>(LevelData::levels.size()) ||
        !LevelData::levels[static_cast<size_t>(levelNumber)] ||
        !LevelData::levels[static_cast<size_t>(levelNumber)]->data)
        throw platform::Error("There is no level " + std::to_string(levelNumber) + ".");
    return LevelData::levels[static_cast<size_t>(levelNumber)]->data;
}

// A level without a grid reads as 0 everywhere, the value makeBG treats as wall.
int tileAt(const LevelData& level, int x, int y) { return level.tiles ? level.tiles->get(x, y) : 0; }

// The mask drops bits above the 24 of the colour, so 0x123456 becomes 0xFF123456 and a negative
// int cannot disturb the alpha.
uint32_t opaque(int rgb) { return 0xFF000000u | (static_cast<uint32_t>(rgb) & 0xFFFFFF); }

std::shared_ptr<platform::Sprite> layer() {
    auto s = std::make_shared<platform::Sprite>();
    s->setMouseEnabled(false);
    s->setMouseChildren(false);
    return s;
}

} // namespace

// board is made from src and puzzle from board. Members are initialised in the order they are
// declared, so the class must declare them in this order.
Level::Level(std::shared_ptr<LevelData> levelData, int levelNumber)
    : World(), src(resolveSource(std::move(levelData), levelNumber)), id(levelNumber),
      board(rules::LevelBoard::make(*src)), puzzle(board) {
    build();
}

Level::~Level() = default;

void Level::build() {
    overlay = layer();
    playerLayer = layer();
    atomLayer = layer();
    heliumLayer = layer();
    cornerLayer = layer();
    sprite = layer();

    std::string title;
    if (id != 0) {
        if (id < static_cast<int>(LevelData::levels.size()) && LevelData::levels[static_cast<size_t>(id)])
            title = LevelData::levels[static_cast<size_t>(id)]->name;
    } else {
        title = "Testing";
    }
    if (G::linkedLevel) title.clear();

    // The sound variants of a level repeat from visit to visit.
    Atom::sfxIDList.clear();
    FP::set_randomSeed(id * 57 + 3);

    bonds = add(std::make_shared<Bonds>());
    // Empty until makeBG gives it a bitmap.
    bgContainer = std::make_shared<platform::Bitmap>(nullptr, "never", true);
    // Order of adding is order of drawing: floor, corner pieces, helium, bonds, atoms, and players
    // on top. Bonds thus pass over helium but under the other atoms.
    sprite->addChild(bgContainer);
    sprite->addChild(cornerLayer);
    sprite->addChild(heliumLayer);
    sprite->addChild(bonds->shape);
    sprite->addChild(atomLayer);
    sprite->addChild(playerLayer);

    const int columns = src->tiles ? src->tiles->width() : 0;
    const int rows = src->tiles ? src->tiles->height() : 0;
    // Column by column, as the rules scan. An atom's id is its index in byId_ and must equal the
    // rules' id, so swapping these loops would pair pictures with the wrong atoms.
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const int t = tileAt(*src, x, y);
            if (!rules::Board::isAtomTile(t) || x >= rules::Board::SIZE || y >= rules::Board::SIZE) continue;
            auto atom = std::make_shared<Atom>(this, x * G::TW, y * G::TW, t);
            atom->id = static_cast<int>(byId_.size());
            byId_.push_back(atom);
            add(atom);
        }
    }
    // The rules built the same atoms in the same scan, with the starting
    // bonds already formed (silently) and any switch of players applied.
    syncFromRules(false);
    // After the sync, because placeSprite chooses the layer by isPlayer.
    for (const auto& atom : byId_) placeSprite(*atom);

    // Sets tileSize and the layers' scale. Results, history, sigil and label do not exist yet,
    // which is why centerLevel tests each of them.
    centerLevel();
    for (const rules::CornerPiece& p : board->cornerPieces()) {
        const char* kind = p.kind == rules::CornerKind::SPLITTER ? "splitter"
                           : p.kind == rules::CornerKind::BONDER ? "bonder"
                                                                 : "rotator";
        // Pieces are stored in the board's order, since viewPairs uses a pair's bonder number as
        // an index into cornerPieces.
        createCornerPiece(p.at.x * G::TW, p.at.y * G::TW, kind);
    }
    CornerPiece::timer = 0;
    orderAtoms();
    // Played by taps rather than swipes: the regions a tap moves towards.
    if (G::touchInput && !Settings::flag("useSwipes")) addTapRegions();

    nameText = LevelText::make(title, FP::height / 18.0, Language::getFontThin(), 0x000000);
    overlay->addChild(nameText);
    layOutLabel();

    // A restore replays the steps and then moves atoms and sprites, so atoms and layers have to be
    // ready by now.
    history = std::make_shared<History>(*this);
    // A touch device resumes the level it closed in, with its undo history.
    if (History::hasSavedState()) history->restoreState();
    movementT = 1;
    // After a possible restore, because the number of free electrons depends on the bonds the
    // replayed steps have formed.
    for (const auto& atom : byId_) atom->initElectrons(freeElectrons(*atom));
    updateLists();
    initing = false;

    if (id != 0 && history->hasTouchIcons && history->promptsTouchLayer) {
        // On a touch device the leave button at index 0 is left out of the fade and shows at once.
        for (size_t i = G::touchInput ? 1 : 0; i < history->buttons.size(); ++i) {
            auto picture = history->buttons[i]->image->_bitmap;
            picture->setAlpha(0);
            ValueTween::start(
                *this, 0, 1, 15, [picture](double v) { picture->setAlpha(v); }, Ease::quadIn);
        }
    }

    if (G::trailerMode) {
        if (id != 1) Audio::play("x");
        if (id + 1 < static_cast<int>(LevelData::levels.size()) && G::focused) {
            // The alarm runs on the engine's tweener, so it captures the next number and not this
            // level. Level 9 moves on after 60, level 10 after 30; the last one stays, with its
            // name hidden.
            const int next = id + 1;
            FP::alarm(id >= 10 ? 30 : 60, [next] { FP::set_world(std::make_shared<Level>(nullptr, next)); }, 2,
                      FP::tweener);
        } else {
            nameText->setVisible(false);
        }
    }
    if (G::trailerMode2) nameText->setVisible(false);
}

// The pointer is borrowed: byId_ keeps the atom alive. An id out of range gives null.
Atom* Level::atomById(int atomId) const {
    if (atomId < 0 || atomId >= static_cast<int>(byId_.size())) return nullptr;
    return byId_[static_cast<size_t>(atomId)].get();
}

// The bonds to show, which are the rules' bonds less those in heldBack. Each held pair takes away
// one bond at either end: if atom 0 has bonds {1, 1} and the pair 0-1 is held once, {1} remains.
// The work is done on a copy, so the rules' state is untouched.
rules::BondList Level::bondsOf(int atomId) const {
    const rules::PuzzleState& s = puzzle.state();
    if (atomId < 0 || atomId >= s.atomCount()) return {};
    rules::BondList shown = s.atom(atomId).bonds;
    for (const rules::AtomPair& p : heldBack) {
        if (p.a0 == atomId) shown.removeFirst(p.a1);
        if (p.a1 == atomId) shown.removeFirst(p.a0);
    }
    return shown;
}

double Level::cellCentre(int cell) { return cell * G::TW + G::TW * 0.5; }

// Counts shown bonds, so one held back still leaves its electron free: maxBonds 4 with three
// bonds, one of them held, gives 2.
int Level::freeElectrons(const Atom& atom) const { return atom.maxBonds - bondsOf(atom.id).size(); }

// Keeps the order and length of the input. A bonder number outside cornerPieces, such as -1,
// becomes a null bonder.
std::vector<AtomPair> Level::viewPairs(const std::vector<rules::AtomPair>& pairs) const {
    std::vector<AtomPair> out;
    out.reserve(pairs.size());
    for (const rules::AtomPair& p : pairs) {
        CornerPiece* bonder = p.bonder >= 0 && p.bonder < static_cast<int>(cornerPieces.size())
                                  ? cornerPieces[static_cast<size_t>(p.bonder)].get()
                                  : nullptr;
        out.push_back({atomById(p.a0), atomById(p.a1), bonder});
    }
    return out;
}

// With positions false the atoms stay where they are drawn and just the player flags and the order
// are taken over. Sprites are not moved between layers here; callers follow up with placeSprite.
void Level::syncFromRules(bool positions) {
    const rules::PuzzleState& s = puzzle.state();
    for (const auto& atom : byId_) {
        if (atom->id >= s.atomCount()) continue;
        const rules::Atom& r = s.atom(atom->id);
        atom->isPlayer = r.isPlayer;
        if (positions) {
            // Position and target are set together, so no movement is left over.
            atom->x = atom->toX = cellCentre(r.x);
            atom->y = atom->toY = cellCentre(r.y);
        }
    }
    orderAtoms();
}

// atoms follows the rules' current order, while byId_ stays in scan order so that ids remain valid
// indices.
void Level::orderAtoms() {
    atoms.clear();
    for (std::uint8_t atomId : puzzle.state().order)
        if (atomId < byId_.size()) atoms.push_back(byId_[atomId]);
}

// Has to be called again when isPlayer changes. Atoms that cannot bond go to the helium layer,
// beneath the bonds.
void Level::placeSprite(Atom& atom) {
    const std::shared_ptr<platform::Sprite>& target =
        atom.isPlayer ? playerLayer : atom.maxBonds != 0 ? atomLayer : heliumLayer;
    // A sprite already in its layer is left alone and keeps its place among its neighbours.
    if (atom.sprite->parent() != target.get()) target->addChild(atom.sprite);
}

void Level::createCornerPiece(double x, double y, const std::string& kind) {
    auto piece = add(std::make_shared<CornerPiece>(x, y, kind));
    cornerPieces.push_back(piece);
}

// Finds the box around the floor, chooses the tile size and paints the board into a new bitmap.
// centerLevel depends on the minX, minY and tileSize left here.
void Level::makeBG() {
    // An inside-out box: the first floor cell replaces both ends, and if there is none, maxX stays
    // below minX, which is tested after the scan.
    minX = minY = 100;
    maxX = maxY = -100;
    const int columns = src->tiles ? src->tiles->width() : 0;
    const int rows = src->tiles ? src->tiles->height() : 0;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (tileAt(*src, x, y) == 0) continue;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < minX) {
        // No floor at all: nothing bounds the level, so frame the whole grid.
        // Every cell is a wall among walls, so nothing is painted.
        minX = minY = 0;
        maxX = maxY = rules::Board::SIZE - 1;
    }
    // One cell more on each side makes room for the surrounding wall: floor from x 2 to 5 gives
    // minX 1, maxX 6 and tilesWide 6.
    --minX;
    --minY;
    ++maxX;
    ++maxY;
    tilesWide = maxX - minX + 1;
    tilesHigh = maxY - minY + 1;

    // The added 2 keeps a tile's width free at either side. For 6 by 6 tiles in 800 by 600, s is
    // min(100, 75) = 75, tileSize is 74 and border is 2.
    const double s = std::min(FP::width / static_cast<double>(tilesWide + 2),
                              FP::height / static_cast<double>(tilesHigh + 2));
    // Even, so the level's centre falls on a whole pixel; never below 2, so
    // a window shrunk to almost nothing still has something to scale by.
    tileSize = std::max(2, static_cast<int>(std::floor(s / 2)) * 2);
    const int border = std::max(1, static_cast<int>(std::floor(tileSize / 30.0 + 0.5)));

    // Starts transparent, so wall cells that touch no floor can simply be skipped.
    bg2 = std::make_shared<platform::BitmapData>(tileSize * tilesWide, tileSize * tilesHigh, true, 0);
    const uint32_t wall = 0xFF000000u | LevelData::getGroupColor1(LevelData::getGroup(id));
    for (int i = 0; i < tilesWide; ++i) {
        for (int j = 0; j < tilesHigh; ++j) {
            const int cx = minX + i;
            const int cy = minY + j;
            const int t = tileAt(*src, cx, cy);
            uint32_t fill = opaque(G::FLOOR_COLOR);
            if (t == 0) {
                bool nearFloor = false;
                // Diagonal neighbours count too, otherwise the wall would have gaps at the outer
                // corners of the floor.
                for (int dx = -1; dx <= 1 && !nearFloor; ++dx)
                    for (int dy = -1; dy <= 1 && !nearFloor; ++dy)
                        if (tileAt(*src, cx + dx, cy + dy) != 0) nearFloor = true;
                if (!nearFloor) continue;
                fill = wall;
            }
            const double px = i * tileSize;
            const double py = j * tileSize;
            // The full cell is painted in the background colour and a smaller square over it,
            // which leaves a frame of border pixels: a tile of 74 with border 2 has a face of 70.
            bg2->fillRect({px, py, double(tileSize), double(tileSize)}, opaque(G::BG_COLOR));
            bg2->fillRect({px + border, py + border, double(tileSize - 2 * border), double(tileSize - 2 * border)},
                          fill);
            if (t == rules::Board::SWITCHER) {
                auto ring = Atom::createPlayerBorder();
                platform::Matrix m;
                // Scaled before it is moved, so the offsets count in bitmap pixels and the ring,
                // drawn around its own origin, lands on the cell's centre.
                m.scale(tileSize / static_cast<double>(G::TW), tileSize / static_cast<double>(G::TW));
                m.translate(px + tileSize * 0.5, py + tileSize * 0.5);
                bg2->draw(*ring, &m, nullptr, "", nullptr, true);
            }
        }
    }
    bgContainer->setBitmapData(bg2);
    // Puts the board's centre on the origin of sprite, which centerLevel places mid-window.
    bgContainer->setX(-bg2->width() / 2);
    bgContainer->setY(-bg2->height() / 2);
}

void Level::centerLevel() {
    makeBG();
    // makeBG has just made a fresh bitmap, so corner pieces painted into the old one must be
    // painted again.
    if (cornersInBoard) drawCornersIntoBoard();
    const double k = tileSize / static_cast<double>(G::TW);
    // Atoms keep grid coordinates in units of G::TW; the scale k and this offset bring them onto
    // the bitmap. With tileSize 74, minX 1 and 6 columns, the bitmap starts at -222 and lx is
    // -296, so the left edge of cell 1 falls on -222.
    const double lx = bgContainer->x() - minX * tileSize;
    const double ly = bgContainer->y() - minY * tileSize;
    for (const auto& l : {std::static_pointer_cast<platform::DisplayObject>(heliumLayer),
                          std::static_pointer_cast<platform::DisplayObject>(atomLayer),
                          std::static_pointer_cast<platform::DisplayObject>(playerLayer),
                          std::static_pointer_cast<platform::DisplayObject>(bonds->shape)}) {
        l->setX(lx);
        l->setY(ly);
        l->setScaleX(k);
        l->setScaleY(k);
    }
    // Moved but not scaled: this layer works in the bitmap's own pixels, which lets
    // drawCornersIntoBoard draw it onto bg2 without a matrix.
    cornerLayer->setX(bgContainer->x());
    cornerLayer->setY(bgContainer->y());
    // On a whole pixel: the background and the cached atom pictures stay
    // sharp in a window of odd width or height.
    sprite->setX(std::floor(FP::width / 2.0));
    sprite->setY(std::floor(FP::height / 2.0));

    if (results) results->makeScienceText();
    for (const auto& piece : cornerPieces)
        if (piece->get_world()) piece->render();
    if (history) history->updatePromptSizes();
    if (sigil) updateSigilSize();
    layOutLabel();
}

void Level::drawCornersIntoBoard() {
    // Set even if nothing can be drawn yet, so that the next centerLevel does it.
    cornersInBoard = true;
    if (!cornerLayer || !bg2) return;
    for (const auto& piece : cornerPieces) piece->renderOn(*this);
    bg2->draw(*cornerLayer, nullptr, nullptr, "", nullptr, true);
}

void Level::layOutLabel() {
    if (!nameText) return;
    double size = std::floor(FP::height / 18.0 + 0.5);
    LevelText::setSize(*nameText, size);
    // Centres the label in a strip a twelfth of the window high: at height 600 the strip is 50,
    // and a label 40 high gets a margin of 5.
    double m = std::floor((FP::height / 12.0 - nameText->height()) * 0.5 + 0.5);
    if (FP::width < nameText->width() + 4 * m) {
        // A label too wide first gives up half its margin, and its size only if that is not
        // enough. At width 300, with a label 400 wide, margin 3 and size 33, the new size is 288 *
        // 33 / 400, rounded to 24.
        m = std::floor(m * 0.5 + 0.5);
        if (FP::width < nameText->width() + 4 * m && nameText->width() > 0) {
            size = std::max(1.0, std::floor((FP::width - 4 * m) * size / nameText->width() + 0.5));
            LevelText::setSize(*nameText, size);
        }
    }
    nameText->setX(2 * m);
    nameText->setY(FP::height - nameText->height() - m);
}

void Level::begin() {
    // A tap on a touch device picks this level's direction.
    MyInput::tapPath = [this] { LevelInput::tapDirections(*this); };
    LevelInput::firstMove = true;
    // These flags are shared by all levels, so what the last one left in them must be cleared.
    MyInput::snapping = LevelInput::snapToPrevState = LevelInput::interruptingSnap = LevelInput::canInterrupt = false;
    if (G::content) G::content->addChild(sprite);
    if (G::overlay) G::overlay->addChild(overlay);
    LevelBookkeeping::loggerStartedLevel(*this);
    CopyPaste::data = src->toString(); // what a copy command offers
    highlightPlayer(false);

    sigilContainer = std::make_shared<platform::Sprite>();
    if (G::saveData) {
        // Looked up by the checksum of the level's source. find adds no entry for a level that has
        // none, as indexing would.
        auto it = G::saveData->hydrogen.find(src->md5);
        if (it != G::saveData->hydrogen.end() && it->second) {
            sigil = std::make_shared<platform::Bitmap>(nullptr, "never", true);
            sigil->setAlpha(0);
            sigilCompleted = false;
            updateSigilSize();
            overlay->addChild(sigilContainer);
            sigilContainer->addChild(sigil);
            // The tween gets its own pointer to the bitmap, so it goes on safely if the member is
            // replaced.
            auto faint = sigil;
            ValueTween::start(
                *FP::tweener, 0, 0.1, 15, [faint](double v) { faint->setAlpha(v); }, Ease::quadIn);
        }
    }
}

void Level::end() {
    // The hook captures this and must not outlive the level. It is cleared whoever set it, so a
    // level's end has to come before the next one's begin.
    MyInput::tapPath = nullptr;
    if (history) history->dispose();
    if (sprite->parent()) sprite->parent()->removeChild(sprite);
    // Without this flag the overlay stays in its parent when the level ends.
    if (removeOverlayImmediately && overlay->parent()) overlay->parent()->removeChild(overlay);
    // The prompt's pulse runs on the engine's own tweener; it must not go on
    // pulsing a prompt nobody sees after the level has gone.
    if (stuckTween) stuckTween->cancel();
    Audio::stopRewind();
}

void Level::render() {
    // Before World::render, so the pieces are drawn with up-to-date sizes; the results come last.
    CornerPiece::updateSizes();
    World::render();
    if (results) results->render();
}

std::string Level::label() const { return nameText ? nameText->text() : std::string(); }

std::vector<int> Level::undoDirections() const {
    std::vector<int> directions;
    for (const rules::HistorySnapshot& s : puzzle.history().undoStack()) directions.push_back(s.direction);
    return directions;
}

std::vector<AtomPair> Level::lifetimeBonds() const { return viewPairs(puzzle.state().lifetimeBonds); }

// Null when the running world is some other screen.
Level* Level::current() { return dynamic_cast<Level*>(FP::get_world().get()); }

GameScreen::Back Level::goBack() {
    quitLevel();
    return Back::Taken;
}

void Level::focusGained() {
    if (!results) highlightPlayer(true);
}

// Passes src along, so a level that is not in the table can be restarted too. The new Level is
// built from scratch.
void Level::restartLevel() { FP::set_world(std::make_shared<Level>(src, id)); }

// With results on show the defaults apply; during play the limit is 5400 and the warning 900.
GameScreen::Idle Level::idle() const {
    if (results) return {};
    return {.limit = 90 * 60, .warning = 15 * 60};
}

MusicScene Level::musicScene() const {
    MusicScene scene;
    scene.screen = MusicScene::Screen::Level;
    scene.levelId = id;
    scene.completed = completed;
    for (const auto& atom : atoms) {
        MusicScene::Atom a;
        a.element = atom->maxBonds;
        a.toX = atom->toX;
        a.toY = atom->toY;
        a.player = atom->isPlayer;
        for (int partner : bondsOf(atom->id)) {
            // bondedTo holds positions in atoms, not ids, and scene.atoms is filled in the same
            // order. If atoms has the ids 2, 0, 1 and atom 2 is bonded to atom 1, its entry is 2.
            // A double bond is listed twice.
            for (size_t i = 0; i < atoms.size(); ++i)
                if (atoms[i]->id == partner) a.bondedTo.push_back(static_cast<int>(i));
        }
        scene.atoms.push_back(std::move(a));
    }
    return scene;
}
