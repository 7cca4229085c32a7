#pragma once

#include <string>

// The summary of one save slot that the save-slot screens show.
struct SaveFileInfo {
    // Nothing completed and unlock-all off.
    bool isEmpty = false;
    int levelsCompleted = 0;
    int levelsVisible = 0;
    std::string text;
    // The summary used when only one slot is offered.
    std::string singleText;
};
