#pragma once
// QVVersion: the version of the stored data, kept in the settings store under "QVVersionNumber",
// brought up to the configured version by ordered migration steps, the fixtures. The
// configuration "configQVVersion" is {version, fixtures}, where fixtures[n] brings the data from
// version n - 1 to n (entries may be missing: a missing step counts as done). A fixture is
// {module, load}: the function named load of the module named module, found in the fixture
// registry of C++ functions; a result that is present and not false means success.
//
// Every step that succeeds is stored and saved at once, so a migration that stops (a failing
// fixture, a crash) resumes after the last step reached at the next init.

#include <functional>
#include <string>

#include "engine/core/Value.h"

namespace qv {

inline constexpr const char* kQVVersionNumber = "QVVersionNumber";

class QVVersion {
  public:
    static constexpr const char* kConfigName = "configQVVersion";
    using Fixture = std::function<engine::Value()>;

    // Makes function `load` of module `module` available to fixtures (replacing one of that name).
    static void registerFixture(const std::string& module, const std::string& load, Fixture fixture);
    static void clearFixtures();

    // A fresh installation (no stored version) stores the configured version and runs no fixture;
    // otherwise the stored data is brought up to it. Fails its assertion without the configuration.
    static void init();
    // Runs the fixtures after the stored version one by one up to target (a stored version that
    // is absent counts as 0). A target below the stored version only warns.
    static void forwardToVersion(const engine::Value& target);
    // Finds the fixture's module and function (assertions when either is missing), calls it and
    // returns its result.
    static engine::Value loadFixture(const engine::Value& fixture);
    // Stores the version (a number, else an assertion) and saves the settings store at once.
    static void setVersion(const engine::Value& version);
    // The stored version, or nil.
    static engine::Value version();
};

}  // namespace qv
