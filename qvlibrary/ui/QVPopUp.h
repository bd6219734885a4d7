#pragma once
// QVPopUp: one modal pop-up at a time over everything on the screen. The content comes from a
// content module named by the caller, whose builder makes it; QVPopUp lays a half-transparent
// white blocker over the whole visible screen beneath it, which swallows every touch and tap, so
// nothing below can be touched while the pop-up is open, and takes everything away on close.
// Opening a pop-up while one is open closes that one first (its clean runs): there is never more
// than one blocker, and none outlives its pop-up.
//
//   QVPopUp::registerContentModule("PopUpRate", [](const engine::Table& params) {
//       return QVPopUp::Content{.view = makeRateBox(params), .clean = stopItsTimers};
//   });
//   QVPopUp::openPopUp("PopUpRate", engine::Table{{"title", "Rate us"}});
//   ...
//   QVPopUp::closePopUp([] { resumeTheGame(); });

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/display/Group.h"
#include "engine/display/Shapes.h"

namespace qv::QVPopUp {

struct Content {
    engine::DisplayObjectRef view{};  // the pop-up; none when the module could not make one
    std::function<void()> clean{};    // called before the pop-up is removed
};
using Builder = std::function<Content(const engine::Table& params)>;

// The content modules, by name (a module's `new`).
void registerContentModule(const std::string& name, Builder builder);
bool hasContentModule(const std::string& name);

// Puts a new group on top of the stage with the blocker, then the module's pop-up above it. An
// unknown module is a misuse (QVError, nothing shown); a module that makes nothing prints
// "Module <name> must return a table object" and leaves nothing on the screen.
void openPopUp(const std::string& moduleName, const engine::Table& params = {});
// Calls the pop-up's clean, removes the pop-up, the blocker and the group, then calls the callback
// (also when no pop-up was open).
void closePopUp(const std::function<void()>& callback = {});

bool isOpen();
engine::DisplayObjectRef popUp();
std::shared_ptr<engine::Rect> blocker();
std::shared_ptr<engine::Group> group();

// Closes without clean or callback and forgets every content module (tests).
void reset();

}  // namespace qv::QVPopUp
