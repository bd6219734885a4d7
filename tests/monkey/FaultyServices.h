#pragma once
// Every online service of the game at one faulty server: the fake_services program started on a
// free loopback port with a fault for every request, and a services settings file in a folder of
// its own that points every address of the committed placeholders at it, with every credential
// filled, so that each service is on and meets the fault. The ad mediation configuration alone is
// served whole (it names every ad network), so that the ad networks are asked and fail too.

#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "tests/support/FakeServicesProcess.h"
#include "tests/support/TempDir.h"

namespace monkey {

// The settings with every http or https address moved to origin ("http://127.0.0.1:PORT"), path
// and query kept, and every empty credential that keeps a service off filled in.
engine::Table servicesPointingAt(const engine::Table& settings, const std::string& origin);

class FaultyServices {
  public:
    // mode: a fault of fake_services ("500", "garbage", "stall", "close", "redirect-loop",
    // "mixed"). program: the fake_services binary; placeholders: the committed settings. nullptr
    // (with the reason in *error) when it cannot start.
    static std::unique_ptr<FaultyServices> start(const std::string& mode, const std::string& program,
                                                 const std::string& placeholders, std::string* error);

    const std::string& servicesFile() const { return servicesFile_; }
    // Requests the fake got so far, and how many went to each method and path ("GET /x 3, ...").
    size_t requestCount() const { return fake_->requests().size(); }
    std::string requestsByPath() const;
    // Ends the fake; false when it did not end cleanly.
    bool stop() { return fake_->stop(); }

  private:
    FaultyServices() = default;
    testsupport::TempDir folder_{"plimmets-monkey-services"};
    std::unique_ptr<testsupport::FakeServicesProcess> fake_;
    std::string servicesFile_;
};

}  // namespace monkey
