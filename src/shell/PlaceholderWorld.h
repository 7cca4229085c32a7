#pragma once

#include <memory>
#include <string>

#include "engine/World.h"

class LevelData;

namespace platform {
class Sprite;
}

// A plain screen that holds the place of the level editor, which the game
// does not have yet: it shows the game's name, the word "editor" and the
// editor's level, if any, as a small grid of its cells.
class PlaceholderWorld : public net::reruveruz::World {
public:
    explicit PlaceholderWorld(std::shared_ptr<LevelData> level = nullptr);

    void begin() override;
    void end() override;
    // Everything is display objects under G::content: nothing to draw here.
    void render() override {}
    // Centres the view on the game's size.
    void layout();

    // The editor's level; may be null.
    const std::shared_ptr<LevelData> level;

private:
    std::shared_ptr<platform::Sprite> view_;
};
