#include <memory>

#include "shell/Language.h"
#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/graphics/Graphiclist.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Stamp.h"
#include "engine/graphics/Text.h"
#include "engine/Record.h"
#include "engine/graphics/Tilemap.h"
#include "widgets/Button.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Matrix.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "puzzle/Atom.h"
#include "puzzle/CornerPiece.h"
#include "puzzle/Editor.h"
#include "puzzle/History.h"
#include "shell/G.h"

using net::reruveruz::Entity;
using net::reruveruz::FP;
using net::reruveruz::graphics::Graphiclist;
using net::reruveruz::graphics::Spritemap;
using net::reruveruz::graphics::Stamp;
using net::reruveruz::graphics::Text;
using net::reruveruz::graphics::Tilemap;

namespace {

constexpr uint32_t WALL_INNER = 0xB3B3B3;

uint32_t opaque(int rgb) { return 0xFF000000u | (static_cast<uint32_t>(rgb) & 0xFFFFFF); }

platform::Rectangle cellRect(int code, double inset = 0) {
    const int tw = G::TW;
    return {(code % 5) * tw + inset, (code / 5) * tw + inset, tw - 2 * inset, tw - 2 * inset};
}

// The screen's colour with an inner square of `inner`, 2 pixels in.
void square(platform::BitmapData& sheet, int code, int inner) {
    sheet.fillRect(cellRect(code), opaque(G::BG_COLOR));
    sheet.fillRect(cellRect(code, 2), opaque(inner));
}

// Draws a display object into the sheet centred on the cell of `code`.
void drawCentred(platform::BitmapData& sheet, const platform::IBitmapDrawable& object, int code) {
    platform::Matrix m;
    m.translate((code % 5) * G::TW + G::TW / 2.0, (code / 5) * G::TW + G::TW / 2.0);
    sheet.draw(object, &m, nullptr, "", nullptr, true);
}

} // namespace

void Editor::drawPictures() {
    if (picturesDrawn)
        return;
    picturesDrawn = true;
    updateTileGraphics();
    // The grids were made over the blank sheet: painted again from it.
    tiles->updateAll();
    paletteMap->updateAll();
    editTile = std::make_shared<Spritemap>(G::tilesGfx, G::TW, G::TW);
    editTile->set_frame(5);
    // The pieces are drawn in the middle of their sheet cells: half a cell
    // back, so that each sits on its corner.
    cornerImage = std::make_shared<Spritemap>(G::tilesGfx, G::TW, G::TW);
    cornerImage->x = cornerImage->y = -G::TW / 2.0;
    addButtons();
}

void Editor::updateTileGraphics() {
    // Drawn into the sheet the grids already use.
    if (!G::tilesGfx)
        G::tilesGfx = std::make_shared<platform::BitmapData>(5 * G::TW, 6 * G::TW, true, 0);
    auto sheet = G::tilesGfx;
    sheet->fillRect(sheet->rect(), 0);
    square(*sheet, 0, WALL_INNER);
    square(*sheet, 5, G::FLOOR_COLOR);
    square(*sheet, 10, G::FLOOR_COLOR);
    drawCentred(*sheet, *Atom::createPlayerBorder(), 10);

    // The eraser: a small red cross.
    auto cross = std::make_shared<platform::Shape>();
    cross->graphics().lineStyle(2, 0xFF0000, 1);
    cross->graphics().moveTo(-4, -4);
    cross->graphics().lineTo(4, 4);
    cross->graphics().moveTo(-4, 4);
    cross->graphics().lineTo(4, -4);
    drawCentred(*sheet, *cross, 11);

    // The pieces as a level draws them at full size, at this moment's pulse.
    const char* kinds[] = {"splitter", "bonder", "rotator"};
    for (int i = 0; i < 3; ++i) {
        auto piece = std::make_shared<platform::Shape>();
        CornerPiece::draw(piece->graphics(), kinds[i], 0, 0, 1, 1, 0);
        drawCentred(*sheet, *piece, 12 + i);
    }

    for (const auto& [code, atomIndex] : G::TILE_TO_ATOM) {
        (void)atomIndex;
        square(*sheet, code, G::FLOOR_COLOR);
        Atom atom(nullptr, 0, 0, code);
        atom.makeGraphic();
        atom.initElectrons(atom.maxBonds);
        // Drawn without the level's player highlight: the border shows.
        if (atom.thisPlayerBorder)
            atom.thisPlayerBorder->setVisible(true);
        atom.sprite->setX(0);
        atom.sprite->setY(0);
        drawCentred(*sheet, *atom.sprite, code);
    }
}

void Editor::createPalette() {
    paletteMap = std::make_shared<Tilemap>(G::tilesGfx, 7 * G::TW, 3 * G::TW, G::TW, G::TW);
    paletteMap->loadFromString(PALETTE_LAYOUT);
    const int w = paletteMap->get_columns() * G::TW;
    const int h = paletteMap->get_rows() * G::TW;

    // Black edge round a dark inner area, 2 pixels out from the tiles.
    auto backdropData = std::make_shared<platform::BitmapData>(w + 4, h + 4, false, 0xFF000000);
    backdropData->fillRect({2, 2, static_cast<double>(w), static_cast<double>(h)}, 0xFF202020);
    auto backdrop = std::make_shared<Stamp>(backdropData, -2, -2);

    auto highlightData = std::make_shared<platform::BitmapData>(G::TW, G::TW, true, 0xFFFF0000);
    highlightData->fillRect({2, 2, G::TW - 4.0, G::TW - 4.0}, 0);
    paletteMouseover = std::make_shared<Stamp>(highlightData);

    auto list = std::make_shared<Graphiclist>(Graphiclist::List{backdrop, paletteMap, paletteMouseover});
    for (const auto& g : list->get_children())
        g->scrollX = g->scrollY = 0;
    list->scrollX = list->scrollY = 0;

    // Twice as high as the tiles: the lower half lies below the screen and
    // only keeps the hover going while the pointer rests at the bottom edge.
    palette = std::make_shared<Entity>(0, 0, list);
    palette->setHitbox(w, 2 * h);
    palette->x = std::trunc((FP::width - w) / 2.0);
    palette->y = paletteY(false);
}

void Editor::addButtons() {
    buttons.clear();
    std::shared_ptr<platform::BitmapData> sheet;
    try {
        sheet = platform::Assets::getBitmapData(History::ButtonsGfx_filename);
    } catch (const platform::Error&) {
        sheet = nullptr;
    }
    Button::Options options;
    options.hoverColor = G::BG_COLOR;
    options.normalColor = 0x202020;
    options.disabledColor = 0xA0A0A0;
    options.padding = 6;

    struct Row {
        int frame;
        const char* hint;
        const char* hotkey;
        Button::Callback action;
    };
    const Row rows[] = {
        {4, "Test", "E", [] { testLevel(); }},
        {0, "Clear", "Shift+Esc", [] { s_clear(); }},
        {1, "Undo", "Z", [] { undo(); }},
        {2, "Redo", "Y", [] { redo(); }},
    };
    for (const Row& row : rows) {
        Button::Options o = options;
        o.hint = row.hint;
        o.hotkey = row.hotkey;
        if (sheet && sheet->height() > 0) {
            auto frames = std::make_shared<Spritemap>(sheet, sheet->height(), sheet->height());
            frames->set_frame(row.frame);
            frames->scale = 48.0 / sheet->height();
            frames->smooth = true;
            buttons.push_back(std::make_shared<Button>(frames, row.action, o));
        } else {
            // Without the picture strip the buttons still work, as words.
            buttons.push_back(std::make_shared<Button>(Button::TextPicture{row.hint, 20, std::nullopt}, row.action, o));
        }
    }
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->x = static_cast<double>(i) * buttons[i]->width;

    if (G::justEditor) {
        Button::Options o;
        o.hoverColor = G::BG_COLOR;
        o.normalColor = 0x202020;
        o.disabledColor = 0xA0A0A0;
        auto button = makeShareButton(o);
        button->x = buttons.back()->x + buttons.back()->width + G::TW;
        buttons.push_back(button);
    }
}

std::shared_ptr<Button> Editor::makeShareButton(Button::Options options) {
    Button::TextPicture share{"Share", 32, Language::getFontMain()};
    options.hint = "Get link to level";
    options.needsMouseEvent = true;
    const Text measure(share.text, 0, 0, net::reruveruz::Record::make({{"size", share.size}, {"font", *share.font}}));
    options.padding = (G::TW - measure.get_height()) / 2.0;
    return std::make_shared<Button>(share, [] { getShareLink(); }, options);
}
