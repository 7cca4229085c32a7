// The console's entity tools: while it is paused in the debug view, the
// entities on screen are outlined and can be selected with a rubber band
// (or all at once), dragged or nudged with the arrow keys; the camera can
// be panned the same way, and the game advanced one step. Every change is
// made on the live entities and camera and shown by rendering the game again.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Mask.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/debug/Console.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "platform/Graphics.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"

namespace net::reruveruz::debug {

using utils::Input;
using utils::Key;

namespace {

double scaleX() { return FP::screen ? FP::screen->get_scaleX() * FP::screen->get_scale() : 1; }
double scaleY() { return FP::screen ? FP::screen->get_scaleY() * FP::screen->get_scale() : 1; }

// The 6 × 6 marker of an entity's position in overlay pixels, in FP.rect.
const platform::Rectangle& marker(const Entity& e) {
    FP::rect.setTo((e.x - FP::camera->x) * scaleX() - 3, (e.y - FP::camera->y) * scaleY() - 3, 6, 6);
    return FP::rect;
}

void renderGame() {
    if (FP::engine) FP::engine->render();
}

} // namespace

void Console::updateTools() {
    if (Input::mousePressed) {
        // Only below the top row of panels (where the button strip is) and
        // not over the debug panel.
        int32_t mx = Input::get_mouseFlashX(), my = Input::get_mouseFlashY();
        if (my > 20 && (mx > _debReadText1->width() || my < _debRead->y())) {
            if (Input::check(Key::SHIFT)) {
                if (!SELECT_LIST.empty()) startDragging();
                else startPanning();
            } else {
                startSelection();
            }
        }
    } else {
        if (_selecting) updateSelection();
        if (_dragging) updateDragging();
        if (_panning) updatePanning();
    }
    if (Input::pressed(Key::A)) selectAll();
    if (Input::check(Key::SHIFT)) {
        if (!SELECT_LIST.empty()) {
            if (Input::pressed("_ARROWS")) updateKeyMoving();
        } else if (Input::check("_ARROWS")) {
            updateKeyPanning();
        }
    }
    updateDebugRead();
}

bool Console::isSelected(const Entity& e) const {
    return std::any_of(SELECT_LIST.begin(), SELECT_LIST.end(), [&e](const auto& s) { return s.get() == &e; });
}

void Console::updateEntityLists(bool fetch) {
    if (fetch) {
        ENTITY_LIST = {};
        if (std::shared_ptr<World> world = FP::get_world()) world->getAll(ENTITY_LIST);
    }
    SCREEN_LIST = {};
    for (const auto& e : ENTITY_LIST)
        if (e->collideRect(e->x, e->y, FP::camera->x, FP::camera->y, FP::width, FP::height)) SCREEN_LIST.push_back(e);
}

void Console::renderEntities() {
    _entScreen->setVisible(_debug);
    if (!_debug) return;
    platform::Graphics& g = _entScreen->graphics();
    g.clear();
    const double sx = scaleX(), sy = scaleY();
    for (const auto& e : SCREEN_LIST) {
        const bool selected = isSelected(*e);
        if (e->width != 0 && e->height != 0) {
            g.lineStyle(1, selected ? 0xFFFFFF : 0xFF0000, 1);
            g.drawRect((e->x - e->originX - FP::camera->x) * sx, (e->y - e->originY - FP::camera->y) * sy,
                       e->width * sx, e->height * sy);
            if (const auto& mask = e->get_mask()) mask->renderDebug(g);
        }
        g.lineStyle(1, selected ? 0xFFFFFF : 0x00FF00);
        g.drawRect((e->x - FP::camera->x) * sx - 3, (e->y - FP::camera->y) * sy - 3, 6, 6);
    }
}

void Console::selectAll() {
    SELECT_LIST = SCREEN_LIST;
    renderEntities();
}

void Console::selectEntities(platform::Rectangle rect) {
    // A band dragged up or left is the same band; a click is a 1 × 1 band.
    if (rect.width < 0) {
        rect.width = -rect.width;
        rect.x -= rect.width;
    } else if (rect.width == 0) {
        rect.width = 1;
    }
    if (rect.height < 0) {
        rect.height = -rect.height;
        rect.y -= rect.height;
    } else if (rect.height == 0) {
        rect.height = 1;
    }
    if (Input::check(Key::CONTROL)) {
        for (const auto& e : SCREEN_LIST)
            if (!isSelected(*e) && marker(*e).intersects(rect)) SELECT_LIST.push_back(e);
    } else {
        SELECT_LIST = {};
        for (const auto& e : SCREEN_LIST)
            if (marker(*e).intersects(rect)) SELECT_LIST.push_back(e);
    }
}

void Console::startSelection() {
    _selecting = true;
    _entRect.setTo(Input::get_mouseFlashX(), Input::get_mouseFlashY(), 0, 0);
}

void Console::updateSelection() {
    _entRect.width = Input::get_mouseFlashX() - _entRect.x;
    _entRect.height = Input::get_mouseFlashY() - _entRect.y;
    platform::Graphics& g = _entSelect->graphics();
    if (Input::mouseReleased) {
        selectEntities(_entRect);
        renderEntities();
        _selecting = false;
        g.clear();
    } else {
        g.clear();
        g.lineStyle(1, 0xFFFFFF);
        g.drawRect(_entRect.x, _entRect.y, _entRect.width, _entRect.height);
    }
}

void Console::startDragging() {
    _dragging = true;
    _entRect.x = Input::get_mouseX();
    _entRect.y = Input::get_mouseY();
}

void Console::updateDragging() {
    moveSelected(detail::round(Input::get_mouseX() - _entRect.x), detail::round(Input::get_mouseY() - _entRect.y));
    _entRect.x = Input::get_mouseX();
    _entRect.y = Input::get_mouseY();
    if (Input::mouseReleased) _dragging = false;
}

void Console::moveSelected(int32_t dx, int32_t dy) {
    // Plain writes: no collision and no world bookkeeping until the game runs.
    for (const auto& e : SELECT_LIST) {
        e->x += dx;
        e->y += dy;
    }
    renderGame();
    renderEntities();
    updateEntityLists(true);
}

void Console::startPanning() {
    _panning = true;
    _entRect.x = Input::get_mouseX();
    _entRect.y = Input::get_mouseY();
}

void Console::updatePanning() {
    if (Input::mouseReleased) _panning = false;
    // Against the drag, so the picture follows the pointer.
    panCamera(detail::round(_entRect.x - Input::get_mouseX()), detail::round(_entRect.y - Input::get_mouseY()));
    _entRect.x = Input::get_mouseX();
    _entRect.y = Input::get_mouseY();
}

void Console::panCamera(int32_t dx, int32_t dy) {
    FP::camera->x += dx;
    FP::camera->y += dy;
    renderGame();
    updateEntityLists(true);
    renderEntities();
}

void Console::setCamera(int32_t x, int32_t y) {
    FP::camera->setTo(x, y);
    renderGame();
    updateEntityLists(true);
    renderEntities();
}

void Console::updateKeyMoving() {
    FP::point.x = (Input::pressed(Key::RIGHT) ? 1 : 0) - (Input::pressed(Key::LEFT) ? 1 : 0);
    FP::point.y = (Input::pressed(Key::DOWN) ? 1 : 0) - (Input::pressed(Key::UP) ? 1 : 0);
    if (FP::point.x != 0 || FP::point.y != 0) moveSelected(detail::round(FP::point.x), detail::round(FP::point.y));
}

void Console::updateKeyPanning() {
    FP::point.x = (Input::check(Key::RIGHT) ? 1 : 0) - (Input::check(Key::LEFT) ? 1 : 0);
    FP::point.y = (Input::check(Key::DOWN) ? 1 : 0) - (Input::check(Key::UP) ? 1 : 0);
    if (FP::point.x != 0 || FP::point.y != 0) panCamera(detail::round(FP::point.x), detail::round(FP::point.y));
}

void Console::stepFrame() {
    if (FP::engine) {
        FP::engine->update();
        FP::engine->render();
    }
    updateEntityCount();
    updateEntityLists(true);
    renderEntities();
}

} // namespace net::reruveruz::debug
