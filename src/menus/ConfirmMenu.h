#pragma once

#include <functional>
#include <string>
#include <vector>

#include "menus/MenuOptions.h"

namespace platform {
class TextField;
}

// The shape both slot confirmations share: lines of explanation that
// cannot be chosen, then "No" and "Yes" side by side, moved between with
// left and right. "No" goes back to the progress list unchanged.
class ConfirmMenu : public MenuOptions {
public:
    // Raises platform::Error when the current world is not the title
    // screen: the list takes it as its parent while it is built.
    ConfirmMenu(int saveFileID, const std::vector<std::string>& lines, double lineScale,
                std::function<void()> onYes);

    void cancel();
    void layOut() override;

    // The slot to act on, 0 to 3.
    int saveFileID;
    std::shared_ptr<platform::TextField> noRow;
    std::shared_ptr<platform::TextField> yesRow;

private:
    // "No" and "Yes" side by side, on the line the layout gave "No".
    void placeAnswers();
};
