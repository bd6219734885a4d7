/*
 * Fills four service slots for a run and empties them again with nullptr. The headless flag
 * selects the address opener and the notification presenter, while alerts and the web pop-up are
 * the same in both modes.
 */
#include "engine/native/NativeServices.h"

#include "engine/native/Alert.h"
#include "engine/native/InGameAlerts.h"
#include "engine/native/InGameWebPopup.h"
#include "engine/native/LocalNotifications.h"
#include "engine/native/NativeLayer.h"
#include "engine/native/UrlOpener.h"
#include "engine/storage/Paths.h"

namespace engine::native {

void installNativeServices(const NativeServicesParams& params) {
    auto layer = NativeLayer::create(params.root);
    // Alerts and the pop-up get the same layer, so they stack within one group.
    setAlerts(InGameAlerts::create({.layer = layer}));
    setWebPopup(InGameWebPopup::create({.layer = layer, .fetch = params.fetch}));
    // Passing true makes the recording opener print each address it receives.
    setUrlOpener(params.headless ? std::make_unique<RecordingUrlOpener>(true) : createSystemUrlOpener());
    setLocalNotifications(FileLocalNotifications::create(
        {.path = paths().pathForFile(FileLocalNotifications::kFileName),
         .presenter = params.headless ? headlessNotificationPresenter() : desktopNotificationPresenter()}));
}

void uninstallNativeServices() {
    setAlerts(nullptr);
    setWebPopup(nullptr);
    setUrlOpener(nullptr);
    setLocalNotifications(nullptr);
}

}  // namespace engine::native
