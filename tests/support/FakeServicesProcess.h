#pragma once
// The fake_services program run as a process of its own, for tests that run the game binary
// against it: started with a configuration, it tells its port through a file and logs every
// request it gets as a JSON line; stop() ends it and the log is read back.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "tests/support/FakeServices.h"

namespace testsupport {

class FakeServicesProcess {
  public:
    // Writes config ({"routes": [...]}) into folder, starts the program (with the arguments
    // after its own, such as {"--fault", "mixed"}) and waits until it listens; nullptr (with the
    // reason in *error) when it cannot.
    static std::unique_ptr<FakeServicesProcess> start(const std::string& program, const std::string& folder,
                                                      const engine::Table& config,
                                                      std::string* error = nullptr,
                                                      const std::vector<std::string>& arguments = {});
    ~FakeServicesProcess();

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    // Every request logged so far, in order of arrival.
    std::vector<RecordedRequest> requests() const;
    // Ends the program (SIGTERM) and waits for it; true when it ended by that signal or cleanly.
    bool stop();

  private:
    FakeServicesProcess() = default;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string requestsFile_;
};

}  // namespace testsupport
