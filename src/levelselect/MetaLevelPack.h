#pragma once

#include <memory>
#include <vector>

#include "levelselect/LevelPack.h"

// The pack of packs: the room of pack 0, an overview whose buttons are the
// level packs, holding one room per pack and showing one of them (the
// active pack) on top of itself. "exit" steps back from a pack to the
// overview.
class MetaLevelPack : public LevelPack {
public:
    MetaLevelPack();

    void update() override;
    void begin() override;
    void end() override;
    void render() override;
    void comeFrom(const std::shared_ptr<Level>& level) override;
    // A pack counts as completed once at least half of its levels are.
    bool isLevelCompleted(int i) const override;

    // Shows pack i (1 and up); an empty pack opens the arranger instead.
    void setActive(int i);

    // By pack number; entry 0 stays empty (this room stands for it).
    std::vector<std::shared_ptr<LevelPack>> levelPacks;

    // The pack shown on top; 0 for the overview alone.
    static inline int activeLevelPack = 0;

private:
    LevelPack* activeRoom() const;
    // Only the shown room's name line is on the overlay: every pack room
    // has one, and they would all be read over one another.
    void showNameLine();
};
