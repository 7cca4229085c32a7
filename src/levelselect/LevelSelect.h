#pragma once

#include <memory>

class Level;

// The way to the level select from a level, the editor, the credits and a
// trailer start-up. The desktop shows it as the campaign map (`Menu`).
class LevelSelect {
public:
    // `from` is the level being left, or null.
    static void open(const std::shared_ptr<Level>& from = nullptr);
};
