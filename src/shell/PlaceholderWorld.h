#pragma once

#include <memory>
#include <string>

#include "engine/World.h"

class LevelData;

namespace platform {
class Sprite;
}

// A plain screen that holds the place of a screen the game does not have
// yet (the title, a level, the editor, the campaign map): it shows the
// game's name, what it stands for and how many levels are loaded, and for
// a level its cells as a small grid.
class PlaceholderWorld : public net::reruveruz::World {
public:
    enum class Role { Title, Level, Editor, Map };

    explicit PlaceholderWorld(Role role, std::shared_ptr<LevelData> level = nullptr);

    void begin() override;
    void end() override;
    // Everything is display objects under G::content: nothing to draw here.
    void render() override {}
    // Centres the view on the game's size.
    void layout();

    const Role role;
    // The level shown (a level or the editor's level); may be null.
    const std::shared_ptr<LevelData> level;
    // The line under the title.
    std::string caption() const;

private:
    std::shared_ptr<platform::Sprite> view_;
};
