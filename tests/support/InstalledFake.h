#pragma once
// A recording fake of one of the process's replaceable services (analytics, the address opener,
// the web pop-up, alerts) installed for as long as the object lives; the default comes back after.
//
//   testsupport::InstalledAnalytics analytics;
//   ...
//   EXPECT_EQ(analytics->names(), std::vector<std::string>{"startGame"});

#include <memory>

#include "engine/native/Alert.h"
#include "engine/native/RecordingAlerts.h"
#include "engine/native/RecordingWebPopup.h"
#include "engine/native/UrlOpener.h"
#include "engine/native/WebPopup.h"
#include "engine/services/Analytics.h"

namespace testsupport {

template <typename Fake, auto install>
class InstalledFake {
  public:
    InstalledFake() {
        auto fake = std::make_unique<Fake>();
        fake_ = fake.get();
        install(std::move(fake));
    }
    ~InstalledFake() { install(nullptr); }
    InstalledFake(const InstalledFake&) = delete;
    InstalledFake& operator=(const InstalledFake&) = delete;

    Fake& operator*() const { return *fake_; }
    Fake* operator->() const { return fake_; }

  private:
    Fake* fake_ = nullptr;
};

using InstalledAnalytics =
    InstalledFake<engine::services::RecordingAnalytics, &engine::services::setAnalytics>;
using InstalledUrlOpener = InstalledFake<engine::native::RecordingUrlOpener, &engine::native::setUrlOpener>;
using InstalledWebPopup = InstalledFake<engine::native::RecordingWebPopup, &engine::native::setWebPopup>;
using InstalledAlerts = InstalledFake<engine::native::RecordingAlerts, &engine::native::setAlerts>;

}  // namespace testsupport
