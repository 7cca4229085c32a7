#pragma once

namespace rules {

// Directions are the key codes the game reads them from.
enum Direction : int { NONE = 0, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40 };

inline int directionX(int direction) { return (direction == RIGHT) - (direction == LEFT); }
inline int directionY(int direction) { return (direction == DOWN) - (direction == UP); }
// Left and right swap, up and down swap; anything else has none.
inline int oppositeDirection(int direction) {
    switch (direction) {
    case LEFT: return RIGHT;
    case RIGHT: return LEFT;
    case UP: return DOWN;
    case DOWN: return UP;
    default: return NONE;
    }
}

// "L", "U", "R", "D" as used by stored solutions and the level tool; anything
// else is no direction.
inline int directionFromLetter(char letter) {
    switch (letter) {
    case 'L': return LEFT;
    case 'U': return UP;
    case 'R': return RIGHT;
    case 'D': return DOWN;
    default: return NONE;
    }
}

inline char directionLetter(int direction) {
    switch (direction) {
    case LEFT: return 'L';
    case UP: return 'U';
    case RIGHT: return 'R';
    case DOWN: return 'D';
    default: return '?';
    }
}

} // namespace rules
