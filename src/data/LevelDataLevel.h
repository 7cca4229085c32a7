#pragma once

#include <memory>
#include <string>

class LevelData;

// One registered level.
struct LevelDataLevel {
    // Display name; a level met several times under different names carries
    // them all, joined with " | ".
    std::string name;
    std::shared_ptr<LevelData> data;
    // Identity of the level string as read; keys the completion marks.
    std::string md5;
    // The pack number the level belongs to; 0 means none.
    int group = 0;
    std::string atomCounts;
    // The level string exactly as read, so the writer gives it back unchanged
    // and the identity survives a save.
    std::string stringdata;
};
