#include "puzzle/Editor.h"

#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "data/LevelStringError.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Record.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/graphics/Tilemap.h"
#include "engine/utils/Ease.h"
#include "widgets/Button.h"
#include "platform/Bitmap.h"
#include "platform/Clipboard.h"
#include "platform/DisplayObjectContainer.h"
#include "platform/SharedObject.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "widgets/ValueTween.h"
#include "rules/Board.h"
#include "platform/BitmapData.h"
#include "shell/CopyPaste.h"
#include "shell/G.h"
#include "shell/Trace.h"
#include "shell/WebAddresses.h"

using net::reruveruz::Entity;
using net::reruveruz::FP;
using net::reruveruz::roundHalfUp;
using net::reruveruz::graphics::Text;
using net::reruveruz::graphics::Tilemap;
using net::reruveruz::utils::Ease;

namespace {

constexpr int SIZE = rules::Board::SIZE; // the grid the editor paints
constexpr const char* EDIT_STATE = "editState";

void updateDataFromTiles() {
    for (int x = 0; x < SIZE; ++x)
        for (int y = 0; y < SIZE; ++y)
            Editor::data->tiles->set(x, y, Editor::getTile(x, y));
}

void updateTilesFromData() {
    for (int x = 0; x < SIZE; ++x)
        for (int y = 0; y < SIZE; ++y)
            Editor::tiles->setTile(x, y, Editor::data->tiles->get(x, y));
}

// The level string everything else keeps: the store, the copy offer.
void publish(const std::string& text) {
    if (G::so)
        G::so->data[EDIT_STATE] = text;
    CopyPaste::data = text;
}

// Loads a string the editor wrote itself (the history's), so known good.
void apply(const std::string& text) {
    Editor::data->fromString(text);
    publish(text);
    updateTilesFromData();
}

std::string preview(const std::string& text) {
    return text.size() > 48 ? "\"" + text.substr(0, 48) + "...\" (" + std::to_string(text.size()) + " characters)"
                            : "\"" + text + "\"";
}

// A level read into a fresh record, so a string that breaks off half-way
// leaves nothing half overwritten; null when the text is no level string.
std::shared_ptr<LevelData> readLevel(const std::string& text, const std::string& source) {
    auto level = std::make_shared<LevelData>();
    try {
        level->fromString(text);
    } catch (const LevelStringError& e) {
        Trace::line("Editor.load", "refused " + source + " " + preview(text) + ": " + e.what());
        return nullptr;
    }
    // An empty text (or a link with nothing after "level=") holds no level.
    if (!level->tiles || level->md5.empty()) {
        Trace::line("Editor.load", "refused " + source + " " + preview(text) + ": it holds no level");
        return nullptr;
    }
    return level;
}

} // namespace

Editor::Editor() = default;
Editor::~Editor() = default;

void Editor::init() {
    // The pictures are drawn when the editor first shows (drawPictures): a
    // run that never opens it does not wait for them at start-up.
    G::tilesGfx = std::make_shared<platform::BitmapData>(5 * G::TW, 6 * G::TW, true, 0);
    createPalette();
    data = std::make_shared<LevelData>();
    data->fromString(""); // the all-wall grid without pieces
    tiles = std::make_shared<Tilemap>(G::tilesGfx, GRID, GRID, G::TW, G::TW);

    // A stored level that cannot be read must not keep the game from
    // starting, nor come back at every start: it is traced and dropped.
    if (G::so && G::so->data.contains(EDIT_STATE) && !G::so->data[EDIT_STATE].is_null()) {
        const nlohmann::json& stored = G::so->data[EDIT_STATE];
        std::shared_ptr<LevelData> level;
        if (stored.is_string())
            level = readLevel(stored.get<std::string>(), "the stored \"editState\"");
        else
            Trace::line("Editor.init", "refused the stored \"editState\": it is no text but " + stored.dump());
        if (level)
            *data = *level;
        else
            G::so->data.erase(EDIT_STATE);
    }
    updateTilesFromData();
    undoStack = {data->toString()};
    redoStack.clear();
    CopyPaste::data = undoStack.back();

    // The level plays the editor's level as level 0 and hands back to it.
    Level::editorLevel = data;
    Level::openEditor = [](const std::shared_ptr<LevelData>& level) { open(level); };
}

void Editor::open(const std::shared_ptr<LevelData>& level) {
    if (!data)
        return;
    if (level) {
        // From a test play `level` is the editor's own level; a launched
        // level is another. Either is recorded (nothing new when unchanged).
        if (level != data)
            *data = *level;
        changed(true);
    }
    FP::set_world(std::make_shared<Editor>());
}

bool Editor::load(const std::string& text, const std::string& source) {
    auto level = readLevel(text, source);
    if (!level || !data)
        return false;
    *data = *level;
    changed(true);
    return true;
}

void Editor::changed(bool fromData) {
    if (fromData)
        updateTilesFromData();
    else
        updateDataFromTiles();
    const std::string text = data->toString();
    publish(text);
    if (!undoStack.empty() && undoStack.back() == text)
        return;
    undoStack.push_back(text);
    redoStack.clear();
}

void Editor::setTile(int column, int row, int code) {
    if (column < 0 || row < 0 || column >= SIZE || row >= SIZE)
        return;
    tiles->setTile(column, row, code);
    changed();
}

int Editor::getTile(int column, int row) { return GetTile(*tiles, column, row); }

int Editor::GetTile(const Tilemap& map, int column, int row) {
    // Outside the grid reads as wall (the border is wall all round).
    if (column < 0 || row < 0)
        return 0;
    return map.getTile(column % map.get_columns(), row % map.get_rows());
}

void Editor::restartLevel() { s_clear(); }

bool Editor::takeLevelText(const std::string& text) {
    if (load(text, "a level text"))
        FP::set_world(std::make_shared<Editor>());
    return true;
}

void Editor::s_clear() {
    for (int x = 0; x < SIZE; ++x)
        for (int y = 0; y < SIZE; ++y)
            tiles->setTile(x, y, 0);
    data->splitters.clear();
    data->bonders.clear();
    data->rotators.clear();
    changed();
}

void Editor::undo() {
    if (undoStack.size() < 2)
        return;
    redoStack.push_back(data->toString());
    undoStack.pop_back();
    apply(undoStack.back());
}

void Editor::redo() {
    if (redoStack.empty())
        return;
    const std::string text = redoStack.back();
    redoStack.pop_back();
    undoStack.push_back(text);
    apply(text);
}

void Editor::testLevel() {
    // The level lays itself out as it is made: for the window as it is.
    restoreView();
    FP::set_world(std::make_shared<Level>(data, 0));
}

std::string Editor::shareLink() {
    return std::string(WebAddresses::SHARE_URL_PREFIX) + "editor.php?level=" + data->toString();
}

void Editor::getShareLink() {
    // Saying "copied" when the clipboard refused would send the player off
    // to paste nothing.
    if (platform::Clipboard::setText(shareLink()))
        showNotice(COPIED_NOTICE);
    else
        showNotice("The level URL could not be copied.");
}

void Editor::showNotice(const std::string& text, int hold) {
    if (!copyMessage) {
        copyMessage = std::make_shared<Text>(
            text, 0, 0,
            net::reruveruz::Record::make({{"font", Language::getFontMain()}, {"size", int32_t(NOTICE_SIZE)}}));
        copyMessage->scrollX = copyMessage->scrollY = 0;
        copyMessageE = std::make_shared<Entity>(0, 0, copyMessage);
        // The top layer: over the grid, the brush and the buttons.
        copyMessageE->set_layer(Entity::LOWEST_LAYER);
    }
    copyMessage->set_text(text);
    copyMessage->set_color(0x202020);
    const std::shared_ptr<net::reruveruz::World> world = FP::get_world();
    const std::shared_ptr<platform::DisplayObject> picture = copyMessage->_bitmap;
    if (auto* level = dynamic_cast<Level*>(world.get()); level && level->history) {
        // A level draws itself with display objects: the notice's picture
        // joins them, on the row of the level's buttons.
        if (copyMessageE->get_world())
            copyMessageE->get_world()->remove(copyMessageE);
        level->history->placeNotice(*copyMessage);
    } else {
        if (picture->parent())
            picture->parent()->removeChild(picture);
        placeNotice();
        if (world && copyMessageE->get_world() != world.get()) {
            if (copyMessageE->get_world())
                copyMessageE->get_world()->remove(copyMessageE);
            world->add(copyMessageE);
        }
    }
    if (copyMessageTween)
        copyMessageTween->cancel();
    copyMessage->set_alpha(1);
    auto fade = std::make_shared<ValueTween>(
        1, 0, 180, [](double a) { copyMessage->set_alpha(a); }, Ease::quadIn);
    fade->delay = hold;
    FP::tweener->addTween(fade, true);
    copyMessageTween = fade;
}

void Editor::removeDuds() {
    removeDuds(data->bonders, 0);
    removeDuds(data->splitters, 1);
    removeDuds(data->rotators, 1);
}

void Editor::removeDuds(std::vector<CornerPoint>& points, int wallLimit) {
    std::erase_if(points, [wallLimit](const CornerPoint& p) {
        const int x = static_cast<int>(roundHalfUp(p.x));
        const int y = static_cast<int>(roundHalfUp(p.y));
        int walls = 0;
        for (int i = x - 1; i <= x; ++i)
            for (int j = y - 1; j <= y; ++j)
                walls += getTile(i, j) == 0 ? 1 : 0;
        return walls > wallLimit;
    });
}

void Editor::removeThingsAtPosition(std::vector<CornerPoint>& points, double x, double y) {
    std::erase_if(points, [x, y](const CornerPoint& p) { return roundHalfUp(p.x) == x && roundHalfUp(p.y) == y; });
}

void Editor::shift(int dx, int dy) {
    int before[SIZE][SIZE];
    for (int x = 0; x < SIZE; ++x)
        for (int y = 0; y < SIZE; ++y)
            before[x][y] = getTile(x, y);
    for (int x = 0; x < SIZE; ++x) {
        for (int y = 0; y < SIZE; ++y) {
            const int fromX = x - dx, fromY = y - dy;
            const bool border = x == 0 || y == 0 || x == SIZE - 1 || y == SIZE - 1;
            const bool inside = fromX >= 0 && fromY >= 0 && fromX < SIZE && fromY < SIZE;
            tiles->setTile(x, y, border || !inside ? 0 : before[fromX][fromY]);
        }
    }
    for (auto* list : {&data->splitters, &data->bonders, &data->rotators})
        for (CornerPoint& p : *list) {
            p.x += dx;
            p.y += dy;
        }
    removeDuds();
    changed();
}

void Editor::togglePalette() {
    paletteForceState = true;
    paletteOpen = !paletteOpen;
}

std::string Editor::getWorldData() { return data->toString(); }

void Editor::setWorldData(const std::string& text) { load(text, "a level text"); }

void Editor::reset() {
    data = nullptr;
    tiles = nullptr;
    editTile = nullptr;
    tileMode = true;
    palette = nullptr;
    paletteMap = nullptr;
    paletteMouseover = nullptr;
    paletteOpen = paletteForceState = paletteClicked = false;
    cornerImage = nullptr;
    buttons.clear();
    undoStack.clear();
    redoStack.clear();
    copyMessage = nullptr;
    copyMessageE = nullptr;
    copyMessageTween = nullptr;
    viewScale = 1;
    pendingNotice.clear();
    picturesDrawn = false;
    G::tilesGfx = nullptr;
    Level::editorLevel = nullptr;
    Level::openEditor = nullptr;
}
