#pragma once

#include "shell/Logger.h"
#include "puzzle/Level.h"

// The level's calls to the completion bookkeeping, each with the view of
// the level it reads (built on the spot: it holds references).
namespace LevelBookkeeping {

inline Logger::PlayedLevel view(const Level& level) {
    return Logger::PlayedLevel{level.id, *level.src, level.puzzle.state(), level.puzzle.history().undoStack(),
                               level.label()};
}

inline void loggerStartedLevel(const Level& level) { Logger::startedLevel(view(level)); }

inline Logger::Completion loggerCompletedLevel(const Level& level) { return Logger::completedLevel(view(level)); }

inline void loggerResetLevel(const Level& level) { Logger::resetLevel(view(level)); }

} // namespace LevelBookkeeping
