#pragma once
// The recording alerts and address opener installed for as long as the object lives, so a test
// answers alerts by hand and sees what would have opened; the silent defaults come back after.

#include <memory>

#include "engine/native/Alert.h"
#include "engine/native/RecordingAlerts.h"
#include "engine/native/UrlOpener.h"

namespace testsupport {

class RecordingNatives {
  public:
    RecordingNatives() {
        auto a = std::make_unique<engine::native::RecordingAlerts>();
        alerts = a.get();
        engine::native::setAlerts(std::move(a));
        auto o = std::make_unique<engine::native::RecordingUrlOpener>();
        opener = o.get();
        engine::native::setUrlOpener(std::move(o));
    }
    ~RecordingNatives() {
        engine::native::setAlerts(nullptr);
        engine::native::setUrlOpener(nullptr);
    }
    RecordingNatives(const RecordingNatives&) = delete;
    RecordingNatives& operator=(const RecordingNatives&) = delete;

    engine::native::RecordingAlerts* alerts = nullptr;
    engine::native::RecordingUrlOpener* opener = nullptr;
};

}  // namespace testsupport
