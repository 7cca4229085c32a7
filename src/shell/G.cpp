/*
 * Turns the launch address, parameters and platform name into the global mode flags, then supplies
 * shared helpers for layout, text, saving and achievements. init has to run before the others
 * matter: it opens the store that commitSave writes and settles the platform flags that the
 * achievement calls consult. The layout functions derive everything from the current window size
 * on each call, while resizeConstants stores its results in static sizes that stay until the next
 * call.
 */
#include "shell/G.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "data/SaveData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/utils/MousePosition.h"
#include "platform/Application.h"
#include "platform/SharedObject.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "shell/SteamAPI.h"

int32_t& G::mouseX = net::reruveruz::utils::MousePosition::x;
int32_t& G::mouseY = net::reruveruz::utils::MousePosition::y;

using net::reruveruz::FP;
using net::reruveruz::roundHalfUp;

namespace {

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// never scanned.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

void G::init(platform::Stage& stage) {
    if (inited)
        return;
    so = platform::SharedObject::getLocal("quorvane", "/");
    inited = true;

    const std::string url = platform::Application::launchUrl();
    isLocal = startsWith(url, "file://");
    isOnline = startsWith(url, "http://");
    if (isLocal)
        devMode = true;
    // trailerMode keeps focused unset here, and gamepad input is ignored until something sets it.
    if (!isOnline && !trailerMode)
        focused = true;

    const auto& parameters = platform::Application::parameters();
    if (auto it = parameters.find("leveldata"); it != parameters.end()) {
        justEditor = true;
        // A shell or a link turns the "+" of Base64 into spaces.
        std::string level = it->second;
        std::replace(level.begin(), level.end(), ' ', '+');
        linkedLevel = level;
    }
    if (parameters.count("editor"))
        justEditor = true;
    if (parameters.count("tradeshow"))
        expoMode = true;
    if (parameters.count("developer"))
        devMode = true;
    // Plays as on a tablet: the touch map, taps and swipes, the saved undo
    // stack. The mouse stands in for a finger.
    const bool touchParameter = parameters.count("touch") != 0;

    // Lower case here, so the searches for "ios" and "android" match however the platform spells
    // its name.
    const std::string platformText = lower("OpenFL " + platform::Application::platformName());
    const std::string systemText; // no operating-system text on this build
    auto touchDevice = [] {
        isMobile = legacyTouchscreenFlag = touchInput = true;
        // Runs after the parameters are read, so a touch device overrides "tradeshow".
        expoMode = false;
    };
    if (platformText.find("ios") != std::string::npos) {
        isIOS = true;
        touchDevice();
    } else if (platformText.find("android") != std::string::npos) {
        isAndroid = true;
        touchDevice();
    } else if (systemText.find("QNX") != std::string::npos) {
        isPlaybook = true;
        touchDevice();
    } else if (touchParameter) {
        // Sets the touch flags but neither isIOS nor isAndroid, so SteamAPI still starts below and
        // achievements still go to it.
        touchDevice();
    }
    isDesktop = true;
    if (isMobile)
        touchUIHasPriority = true;
    if (isIOS)
        return;
    if (!isAndroid && isDesktop)
        SteamAPI::init(&stage);
}

// In a window of 1200 × 900 the scale is 900 / 600 = 1.5, layoutWidth is 1200 / 1.5 = 800,
// layoutLeft is -100, layoutX is 150 and layoutY is 0.
double G::layoutScale() { return std::min(FP::width, FP::height) / LAYOUT_SIZE; }

double G::layoutWidth() {
    const double scale = layoutScale();
    // A window without width or height has scale 0, which must not become a divisor.
    return scale > 0 ? std::max(LAYOUT_SIZE, FP::width / scale) : LAYOUT_SIZE;
}

double G::layoutLeft() { return (LAYOUT_SIZE - layoutWidth()) / 2; }

double G::layoutX() { return (FP::width - LAYOUT_SIZE * layoutScale()) / 2; }

double G::layoutY() { return (FP::height - LAYOUT_SIZE * layoutScale()) / 2; }

void G::resizeConstants(int w, int h) {
    const int s = LEVEL_SPACING;
    // Reads the static sizes at the moment of the call, so it must be called again after each
    // change to a tile or border size.
    auto buttonSize = [s] {
        return 10 * THUMBNAIL_TILE_SIZE + 4 * COMPLETED_BORDER_SIZE + s + THUMBNAIL_TILE_SPACING +
               LEVELPACK_BORDER_SIZE;
    };
    // Back to the smallest borders, since an earlier call may have left larger ones and the 11
    // used below is their sum: 4 * 2 + 1 + 2.
    LEVELPACK_BORDER_SIZE = 2;
    THUMBNAIL_TILE_SPACING = 1;
    COMPLETED_BORDER_SIZE = 2;

    // 61 is a button with 5-pixel tiles, 10 * 5 + 11. If 19 of those do not fit, fixed sizes
    // apply: 10 * 6 + 4 * 2 + 1 + 4 = 73.
    if (w < 19 * (s + 61)) {
        LEVELPACK_BORDER_SIZE = 4;
        LEVEL_BUTTON_SIZE = s + 73;
        THUMBNAIL_TILE_SIZE = 6;
        return;
    }
    int t = 5;
    // Tests the next tile size, as 10 * (t + 1) + 11 = 10 * t + 21. With no spacing and w = 1920,
    // t stops at 9, giving buttons of 101.
    while (19 * (s + 10 * t + 21) < w)
        ++t;
    THUMBNAIL_TILE_SIZE = t;
    LEVEL_BUTTON_SIZE = s + 10 * t + 11;

    // Pixels left over per button. For tiles above 6, the height, counted as 11.5 rows, can lower
    // this below zero: at 1920 × 1080 it falls from 0 to -8.
    int spare = static_cast<int>(std::floor((w - 19.0 * LEVEL_BUTTON_SIZE) / 19.0));
    if (t > 6) {
        const double byHeight = std::floor(std::floor(h - 11.5 * LEVEL_BUTTON_SIZE + 0.5) / 11.5);
        spare = std::min(spare, static_cast<int>(byHeight));
    }
    // A tile one pixel smaller frees ten pixels per button. In the 1080 example, tiles drop from 9
    // to 8 and spare rises from -8 to 2.
    while (spare < 2 && THUMBNAIL_TILE_SIZE > 6) {
        --THUMBNAIL_TILE_SIZE;
        spare += 10;
        LEVEL_BUTTON_SIZE = buttonSize();
    }
    // The wider pack border costs 2 pixels; the completed border below counts four times and so
    // costs 4, paid from what remains.
    if (spare >= 2) {
        LEVELPACK_BORDER_SIZE = 4;
        spare -= 2;
        LEVEL_BUTTON_SIZE = buttonSize();
    }
    if (spare >= 4) {
        COMPLETED_BORDER_SIZE = 3;
        LEVEL_BUTTON_SIZE = buttonSize();
    }
}

std::shared_ptr<platform::TextField> G::makeText(const std::string& text, double size, const std::string& font,
                                                 uint32_t color, const std::optional<std::string>&,
                                                 const std::string& align) {
    auto field = std::make_shared<platform::TextField>();
    field->setSelectable(false);
    field->setEmbedFonts(true);
    field->setMultiline(true);
    field->setAutoSize(align);
    field->setTextColor(color);
    field->setMouseEnabled(false);
    const double fontScale = Language::getFontScale(font);
    platform::TextFormat format;
    format.font = font;
    // The scale belongs to the font, so the same nominal size can give different point sizes: 16
    // at a scale of 1.25 becomes 20.
    format.size = roundHalfUp(size * fontScale);
    format.align = align;
    format.color = color;
    field->setDefaultTextFormat(format);
    field->setText(text);
    return field;
}

void G::writeSlotsToStore() {
    if (!so || saveFiles.empty())
        return;
    nlohmann::json slots = nlohmann::json::array();
    // An empty slot is written as JSON null rather than skipped, so the later slots keep their
    // positions.
    for (const auto& slot : saveFiles)
        slots.push_back(slot ? slot->toJson() : nlohmann::json());
    so->data["saveFiles"] = std::move(slots);
}

void G::commitSave() {
    if (!so)
        return;
    // The slots must enter the store's data before the flush, or the disk would receive their
    // previous state.
    writeSlotsToStore();
    // The store writes a new file and renames it into place, so a crash
    // mid-commit leaves the previous store whole. A commit that fails leaves
    // its reason in the store, and the title screen's notice line tells the
    // player (StoreNotice).
    so->flush();
}

void G::achieveAchievement(const std::string& id) {
    if (isIOS || isAndroid || !isDesktop)
        return;
    SteamAPI::achieveAchievement(id);
}

bool G::hasAchievement(const std::string& id) {
    // With no service to ask, every achievement counts as already held.
    if (isIOS || isAndroid || !isDesktop)
        return true;
    return SteamAPI::hasAchievement(id);
}
