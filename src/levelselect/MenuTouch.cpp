#include "data/game/Language.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/graphics/Spritemap.h"
#include "levelselect/Menu.h"
#include "menus/Button.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "puzzle/History.h"
#include "shell/G.h"
#include "shell/InputBinding.h"

using net::reruveruz::FP;
using net::reruveruz::roundHalfUp;

// The campaign map shows on a touch device in a trailer recording and in the
// pack arranger; a finger then needs a way back, as on the touch map.
void Menu::addBackButton() {
    std::shared_ptr<platform::BitmapData> sheet;
    try {
        sheet = platform::Assets::getBitmapData(History::ButtonsGfx_filename);
    } catch (const std::exception&) {
        return; // no picture: "exit" still leaves
    }
    if (!sheet || sheet->height() <= 0) return;
    auto picture = std::make_shared<net::reruveruz::graphics::Spritemap>(sheet, sheet->height(), sheet->height());
    picture->set_frame(0);
    picture->smooth = true;
    const double s = roundHalfUp(FP::height / 15.0);
    picture->scale = s / sheet->height();

    Button::Options options;
    options.hotkey = InputBinding::getMappedKeyName("exit");
    options.padding = s * 0.5;
    options.hint = Language::getString("MENU_HINT_QUIT");
    Menu* self = this;
    backButton = std::make_shared<Button>(picture, [self] { self->gotoMainMenu(); }, options);
    backButton->active = backButton->visible = G::touchUIHasPriority;
    add(backButton);
}
