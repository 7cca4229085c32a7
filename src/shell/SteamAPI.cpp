/*
 * Passes achievement calls to one shared binding that is looked up anew at each call, asking first
 * whether the platform is active and its client running.
 */
#include "shell/SteamAPI.h"

#include "platform/Event.h"
#include "platform/Stage.h"

namespace {

std::shared_ptr<SteamBinding>& current() {
    static std::shared_ptr<SteamBinding> binding = std::make_shared<InactiveSteamBinding>();
    return binding;
}

} // namespace

void SteamAPI::setBinding(std::shared_ptr<SteamBinding> binding) {
    // Null puts an inactive binding back, so binding() can dereference the pointer without a test.
    // The binding replaced is not shut down here.
    current() = binding ? std::move(binding) : std::make_shared<InactiveSteamBinding>();
}

SteamBinding& SteamAPI::binding() { return *current(); }

void SteamAPI::init(platform::Stage* stage) {
    binding().init(APP_ID);
    // The listener captures no binding, so a later setBinding() takes effect from the next frame.
    if (stage)
        stage->addEventListener(platform::Event::ENTER_FRAME, [](platform::Event&) { steamEnterFrame(); });
}

bool SteamAPI::available() { return binding().active() && binding().isSteamRunning(); }

bool SteamAPI::hasAchievement(const std::string& id) {
    if (!available())
        return true;
    return binding().getAchievement(id);
}

void SteamAPI::achieveAchievement(const std::string& id) {
    if (!available() || binding().getAchievement(id))
        return;
    binding().setAchievement(id);
}

void SteamAPI::steamEnterFrame() {
    if (binding().active())
        binding().runCallbacks();
}

void SteamAPI::onExit(int) { binding().shutdown(); }
