#pragma once

#include <memory>

#include "levelselect/LevelButton.h"

namespace platform {
struct Matrix;
class Sprite;
} // namespace platform

namespace net::reruveruz::graphics {
class Text;
}

// The button that stands for a whole level pack: a circle in the pack's
// colour with the first letters of its name. The pack arranger stacks one
// per coloured pack in its sidebar (a click shows that pack); the room of
// pack 0 shows one per cell of its layout (a click opens that pack).
class LevelPackButton : public LevelButton {
public:
    LevelPackButton(int index, double size, bool active, LevelPack* levelPack);

    void render() override;
    void callback() override;

    // Once at start-up: the turning border of the highlighted button.
    static void init();
    // The number of levels of pack i, and how many of them are completed.
    static int levelsInSet(int i);
    static int completedInSet(int i);
    // The label of pack i: its name (or "Unnamed") cut to five characters.
    static std::string label(int i);

    std::shared_ptr<net::reruveruz::graphics::Text> text;

    static std::shared_ptr<platform::Matrix> matrix;
    static inline std::shared_ptr<platform::Sprite> activeBorder;
};
