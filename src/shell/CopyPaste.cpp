/*
 * Keeps a transparent text field filled with the text on offer, so that the platform's own copy
 * and paste act on it. Keys and clicks on the field restore its text and focus; input goes to the
 * callback, then the field is refilled. init has to come first, as the other calls find no field
 * without it.
 */
#include "shell/CopyPaste.h"

#include "engine/utils/Input.h"
#include "platform/Error.h"
#include "platform/Event.h"
#include "platform/KeyboardEvent.h"
#include "platform/MouseEvent.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "shell/Trace.h"

namespace {

constexpr const char* TEXT_INPUT = "textInput";

} // namespace

void CopyPaste::init(platform::Stage& on, std::function<void(const std::string&)> paste) {
    stage = &on;
    pasteFunction = std::move(paste);
    textfield = std::make_shared<platform::TextField>();
    textfield->setType("input");
    textfield->setMultiline(true);
    // Transparent but still on the stage, so it can take the focus.
    textfield->setAlpha(0);
    textfield->setX(0);
    textfield->setY(0);
    textfield->setWidth(on.stageWidth());
    textfield->setHeight(on.stageHeight());
    on.addChild(textfield);
    // The field's text after an input event is what was typed or pasted.
    textfield->addEventListener(TEXT_INPUT, [](platform::Event&) { updateFromCopyPaste(textfield->text()); });
    for (const char* type : {platform::KeyboardEvent::KEY_DOWN, platform::KeyboardEvent::KEY_UP,
                             platform::MouseEvent::CLICK})
        textfield->addEventListener(type, [](platform::Event&) { updateCopyPaste(); });
    on.addEventListener(platform::Event::RESIZE, [](platform::Event&) { onResize(); });
    net::reruveruz::utils::Input::mouseCursor = "arrow";
}

void CopyPaste::updateCopyPaste() {
    if (!textfield)
        return;
    // Replaces whatever was typed or pasted, so a later copy gives `data` again.
    textfield->setText(data);
    if (stage)
        stage->setFocus(textfield.get());
}

void CopyPaste::updateFromCopyPaste(const std::string& text) {
    if (pasteFunction) {
        try {
            pasteFunction(text);
        } catch (const platform::Error& e) {
            Trace::line("CopyPaste.updateFromCopyPaste", e.what());
        }
    }
    // Runs after the callback, even a failed one, so a change it made to `data` shows in the
    // field.
    updateCopyPaste();
}

void CopyPaste::onResize() {
    if (!textfield || !stage)
        return;
    textfield->setWidth(stage->stageWidth());
    textfield->setHeight(stage->stageHeight());
}

void CopyPaste::reset() {
    // Dropping the pointer alone would leave the field on the stage.
    if (textfield && textfield->parent())
        textfield->parent()->removeChild(textfield);
    textfield = nullptr;
    stage = nullptr;
    pasteFunction = nullptr;
    data.clear();
}
