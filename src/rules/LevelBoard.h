#pragma once

#include <memory>

#include "rules/Board.h"

class LevelData;

namespace rules {

// The board of a level record: its tiles and its corner pieces.
class LevelBoard {
public:
    static std::shared_ptr<const Board> make(const LevelData& level);
};

} // namespace rules
