#pragma once

#include <optional>
#include <vector>

// What the layered music follows on the current screen. A world that wants
// the music to follow it derives from MusicSource and describes itself once
// per update; any other world counts as "another screen".
struct MusicScene {
    enum class Screen {
        Other,       // menus, editor, attract mode, ...
        Level,       // a level being played
        Credits,     // the credits screen
        CampaignMap, // the desktop map of level buttons
        TouchMap,    // the level map of touch devices
    };

    // One atom of a level: element number (its electron count, 0 He ... 6 S),
    // target position in pixels, whether the player controls it, and the
    // atoms (indices into `atoms`) it is bonded to.
    struct Atom {
        int element = 0;
        double toX = 0;
        double toY = 0;
        bool player = false;
        std::vector<int> bondedTo;
    };

    Screen screen = Screen::Other;

    // Screen::Level: the level's number, whether it is solved, its atoms.
    int levelId = 0;
    bool completed = false;
    std::vector<Atom> atoms;

    // Screen::CampaignMap: the pack arranger is open; the level of the
    // button under the pointer, if any.
    bool mapEditing = false;
    std::optional<int> hoveredLevel;
};

class MusicSource {
public:
    virtual ~MusicSource() = default;
    virtual MusicScene musicScene() const = 0;
};
