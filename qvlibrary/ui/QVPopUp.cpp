/*
 * Keeps the builders in one map by name and the shown pop-up in one owned record. Opening puts a
 * fresh blocker layer on the stage, runs the builder, and stores the record only once the view is
 * in place. Closing runs the content's clean first and then takes the pieces off the screen.
 */
#include "qvlibrary/ui/QVPopUp.h"

#include <map>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "qvlibrary/ui/QVScreenBlocker.h"

namespace qv::QVPopUp {

namespace {

struct Open {
    ScreenLayer layer;
    engine::DisplayObjectRef popUp;
    std::function<void()> clean;
};

std::map<std::string, Builder, std::less<>>& modules() {
    static std::map<std::string, Builder, std::less<>> m;
    return m;
}

std::unique_ptr<Open>& current() {
    static std::unique_ptr<Open> open;
    return open;
}

// Takes the pieces off the screen; the touches they held go with them.
void takeAway(Open& open) {
    // Still null when the builder threw or gave no view.
    if (open.popUp) open.popUp->removeSelf();
    if (open.layer.blocker.rect) open.layer.blocker.rect->removeSelf();
    open.layer.remove();
}

}  // namespace

void registerContentModule(const std::string& name, Builder builder) {
    // A second registration under the same name replaces the earlier builder.
    modules()[name] = std::move(builder);
}

bool hasContentModule(const std::string& name) {
    return modules().count(name) > 0;
}

void openPopUp(const std::string& moduleName, const engine::Table& params) {
    auto found = modules().find(moduleName);
    engine::qvAssert(found != modules().end(),
                     "ERROR : QVPopUp : openPopUp - no content module named \"" + moduleName + "\"");
    auto stage = modalStage("WARNING : QVPopUp : openPopUp - there is no stage to show the pop-up on");
    if (!stage) return;
    // Comes after the checks of the module name and the stage, so a failed check leaves the pop-up
    // that is open as it was.
    if (current()) closePopUp();
    const Builder builder = found->second;  // the builder may register modules itself

    auto open = std::make_unique<Open>();
    open->layer = newScreenLayer("QVPopUp", {255, 255, 255, 255}, 0.5);
    stage->insert(open->layer.group);

    Content content;
    try {
        // The blocker is already on the stage, but the record is not yet current, so the queries
        // below do not report this pop-up while its builder runs.
        content = builder(params);
    } catch (...) {
        takeAway(*open);
        throw;
    }
    if (!content.view) {
        engine::log::print("Module " + moduleName + " must return a table object");
        takeAway(*open);
        return;
    }
    open->popUp = content.view;
    open->clean = std::move(content.clean);
    open->layer.group->insert(open->popUp);
    // A builder that opened a pop-up of its own lost that one to this.
    if (current()) closePopUp();
    current() = std::move(open);
}

void closePopUp(const std::function<void()>& callback) {
    if (Open* open = current().get()) {
        // Cleaned while still shown; once only, should clean itself close or open a pop-up.
        if (auto clean = std::move(open->clean)) clean();
        // False when clean itself closed this pop-up or replaced it; whatever is open by then is
        // left alone.
        if (current().get() == open) {
            auto closing = std::move(current());
            takeAway(*closing);
        }
    }
    if (callback) callback();
}

bool isOpen() {
    return current() != nullptr;
}

engine::DisplayObjectRef popUp() {
    return current() ? current()->popUp : nullptr;
}

std::shared_ptr<engine::Rect> blocker() {
    return current() ? current()->layer.blocker.rect : nullptr;
}

std::shared_ptr<engine::Group> group() {
    return current() ? current()->layer.group : nullptr;
}

void reset() {
    if (auto open = std::move(current())) takeAway(*open);
    modules().clear();
}

}  // namespace qv::QVPopUp
