#pragma once
// Puts the game's own native services in place for a run: alerts and the web pop-up drawn in a
// native layer on the root (the stage), the address opener (the system's in a window; a
// recording one, that says what it was asked, headless) and the local notifications (a schedule
// in the documents folder, shown by the desktop, or printed headless). uninstall puts the silent
// recording ones back, as at start.

#include <memory>

#include "engine/display/Group.h"
#include "engine/native/WebPopup.h"

namespace engine::native {

struct NativeServicesParams {
    std::shared_ptr<Group> root{};
    bool headless = false;
    Fetch fetch{};  // the web pop-up's resource loader
};

void installNativeServices(const NativeServicesParams& params);
void uninstallNativeServices();

}  // namespace engine::native
