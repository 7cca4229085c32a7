#pragma once

// The results view a solved level shows over itself: it is held by the
// level (no world switch), updated every update and drawn after the level.
// The results screen implements it; the level only drives it.
class LevelResults {
public:
    virtual ~LevelResults() = default;
    virtual void update() {}
    virtual void render() {}
    // Lays the science text out again after the window changed size.
    virtual void makeScienceText() {}
    // The view may be dismissed by a touch.
    virtual bool readyToDismiss() const { return true; }
    // Stops the view's fades (the touch map's zoom out takes the picture over).
    virtual void cancelTweens() {}
};
