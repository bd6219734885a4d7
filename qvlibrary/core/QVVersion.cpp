/*
 * Moves the stored data version up to the configured one by running registered C++ functions in
 * order. init either stores the configured number outright or hands it to forwardToVersion, which
 * loops over loadFixture and saves through setVersion after each step. The functions live in one
 * process-wide table, so modules must register theirs before init runs, or the lookup of a
 * configured step fails its assertion.
 */
#include "qvlibrary/core/QVVersion.h"

#include <map>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVUtil.h"

namespace qv {

namespace {

using Registry = std::map<std::string, std::map<std::string, QVVersion::Fixture>, std::less<>>;

// The table is built on first use, so a registration made during static initialisation in another
// source file still finds it constructed.
Registry& registry() {
    static Registry modules;
    return modules;
}

void expectNumber(const char* operation, const engine::Value& v) {
    engine::qvAssert(v.isNumber(), std::string("ERROR : QVVersion : ") + operation +
                                       " - expected number on version (got " +
                                       engine::Value::kindName(v.kind()) + "instead)!");
}

}  // namespace

void QVVersion::registerFixture(const std::string& module, const std::string& load, Fixture fixture) {
    registry()[module][load] = std::move(fixture);
}

void QVVersion::clearFixtures() {
    registry().clear();
}

engine::Value QVVersion::version() {
    return QVSettings().read(kQVVersionNumber);
}

void QVVersion::setVersion(const engine::Value& version) {
    expectNumber("setVersion", version);
    QVSettings().write(kQVVersionNumber, version, true);
}

void QVVersion::init() {
    auto config = qvConfig(kConfigName);
    engine::qvAssert(config.has_value(), "ERROR : QVVersion : init - configQVVersion not found!");
    engine::Value stored = version();
    if (stored.isNumber()) {
        // An equal version passes through harmlessly, since the loop there then runs zero times.
        forwardToVersion(config->get("version"));
        return;
    }
    // Only a broken settings file holds something else: its data is as good as new.
    if (!stored.isNil())
        engine::log::warning("WARNING : QVVersion : init - the stored version is not a number (" +
                             stored.describe() + "); storing the configured one");
    setVersion(config->get("version"));
}

void QVVersion::forwardToVersion(const engine::Value& target) {
    expectNumber("forwardToVersion", target);
    engine::Value stored = version();
    double current = stored.isNumber() ? stored.asNumber() : 0;
    if (target.asNumber() < current) {
        engine::log::warning(
            "WARNING : QVVersion : forwardToVersion - update version is older that current version!");
        return;
    }
    auto config = qvConfig(kConfigName);
    // Without a configuration the table is empty, so each step counts as done and the version
    // simply climbs to the target.
    engine::Table fixtures = config ? config->get("fixtures").asTable() : engine::Table();
    // With 2 stored and a target of 4, entry 3 runs and 3 is stored, then entry 4 runs and 4 is
    // stored.
    while (current < target.asNumber()) {
        engine::Value fixture = fixtures.get(engine::Value(current + 1));
        // The nil test must come first, because loadFixture asserts on anything but a table.
        bool succeeded = fixture.isNil() || loadFixture(fixture).truthy();
        if (!succeeded) {
            std::string at = textForm(engine::Value(current));
            engine::log::warning("WARNING : QVVersion : forwardToVersion - failed when running fixture #" +
                                 at + "! (current version: " + at + ")");
            return;
        }
        current += 1;
        // Stored only after the step succeeded. A crash between the two runs that step again at
        // the next init, so a fixture should tolerate being repeated.
        setVersion(current);
    }
}

engine::Value QVVersion::loadFixture(const engine::Value& fixture) {
    engine::qvAssert(fixture.isTable(),
                     "ERROR : QVVersion : loadFixture - a fixture is a table of module and load, "
                     "not a " +
                         std::string(engine::Value::kindName(fixture.kind())));
    const std::string module = fixture.asTable().text("module");
    const std::string load = fixture.asTable().text("load");
    auto found = registry().find(module);
    engine::qvAssert(found != registry().end(),
                     "ERROR : QVVersion : loadFixture - module " + module + " not found!");
    auto function = found->second.find(load);
    // A name registered with an empty function counts as not found, since calling it would throw.
    engine::qvAssert(function != found->second.end() && function->second,
                     "ERROR : QVVersion : loadFixture - load method " + load + " not found!");
    return function->second();
}

}  // namespace qv
