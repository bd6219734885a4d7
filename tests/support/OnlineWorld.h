#pragma once
// A fresh world for tests of the online components: private documents and temporary folders, a
// new runtime on the virtual clock, recording alerts and web pop-up, the services' "off" reports
// forgotten, and a loopback fake of the outside services. Frames run with pump(), which waits in
// real time for the fake's answers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/native/Alert.h"
#include "engine/native/RecordingAlerts.h"
#include "engine/native/RecordingWebPopup.h"
#include "engine/native/WebPopup.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Paths.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

class OnlineWorld {
  public:
    // Use inside ASSERT_NO_FATAL_FAILURE.
    void open() {
        ASSERT_TRUE(folder.ok());
        engine::paths().setDocuments(folder.path());
        engine::paths().setTemporary(folder.path());
        engine::Runtime::reset();
        engine::net::http().cancelAll();
        engine::net::http().attachToRuntime();
        engine::net::resetServiceReports();
        auto a = std::make_unique<engine::native::RecordingAlerts>();
        alerts = a.get();
        engine::native::setAlerts(std::move(a));
        auto w = std::make_unique<engine::native::RecordingWebPopup>();
        popup = w.get();
        engine::native::setWebPopup(std::move(w));
        std::string error;
        fake = FakeServices::start({}, &error);
        ASSERT_NE(fake, nullptr) << error;
    }

    void close() {
        engine::net::http().cancelAll();
        engine::native::setAlerts(nullptr);
        engine::native::setWebPopup(nullptr);
        engine::net::resetServiceReports();
        engine::paths().reset();
        fake.reset();
    }

    // Runs frames until done() holds (waiting for real answers); false when it never did.
    bool pump(const std::function<bool()>& done, double timeoutMs = 5000) {
        return pumpFramesUntil(done, timeoutMs, 2);
    }
    // Runs frames until nothing is on its way for a few frames in a row.
    void settle() {
        int quiet = 0;
        pumpFramesUntil([&] { return (engine::net::http().pendingCount() == 0 ? ++quiet : quiet = 0) >= 5; },
                        5000, 2);
    }

    TempFolder folder{"plimmets-online"};
    engine::native::RecordingAlerts* alerts = nullptr;
    engine::native::RecordingWebPopup* popup = nullptr;
    std::unique_ptr<FakeServices> fake;
};

}  // namespace testsupport
