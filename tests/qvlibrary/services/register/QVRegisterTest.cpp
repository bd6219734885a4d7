// Install registration over real HTTP to the loopback fake, across starts on one settings file.

#include "qvlibrary/services/QVRegister.h"

#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/core/QVTableToFile.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Table;
using engine::Value;
using testsupport::FakeReply;
namespace Reg = qv::QVRegister;

// A fake server on the loopback plays the registration service, and the tests count the requests
// that reach it over repeated starts. The fixture starts the fake first, because its address goes
// into the configuration. start() then plays one launch and pumps frames until nothing is pending.
// One start is linked to the next by the registered mark in the settings file: once it is there,
// later starts send nothing, and a failure leaves it unset so that a later start asks again.
constexpr const char* kError = "ERROR : QVRegister : registerListener - Register network request error!";

class QVRegisterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open({.documents = "plimmets-register", .settings = true}, stage));
        fake = testsupport::FakeServices::start();
        ASSERT_TRUE(fake);
        qv::setQVConfig(Reg::kConfigName, Table{{"iOS", fake->url("/plimmets-register")},
                                                {"android", fake->url("/plimmetsand-register")}});
        engine::net::resetServiceReports();
        Reg::reset();
    }
    void TearDown() override {
        Reg::reset();
        engine::net::http().cancelAll();
        qv::setPlatformOverride("");
        qv::loadDevices();
        world.close();
    }
    // One start: the settings read back from their file, then the loader's call.
    void start() {
        // Dropping the shared store makes this start depend on the file alone, as a new process
        // would; a mark held only in memory is lost here.
        qv::QVSettingsFile::resetShared();
        Reg::register_();
        Reg::register_();  // asked twice in one start: one request at most
        ASSERT_TRUE(testsupport::pumpFramesUntil([] { return !Reg::pending(); }, 8000));
    }
    // Reads the file itself, past the settings store, so a mark that is only in memory does not
    // count.
    bool registeredInFile() {
        Value stored = qv::QVTableToFile::read(qv::QVSettingsFile::kFileName);
        return stored.isTable() && stored.asTable().get(Reg::kRegisteredKey) == Value(true);
    }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    std::unique_ptr<testsupport::FakeServices> fake;
};

}  // namespace

TEST_F(QVRegisterTest, ASuccessRegistersOnceAndIsSavedAtOnce) {
    fake->on("GET", "/plimmets-register", {.status = 200, .body = "ok"});
    start();
    EXPECT_EQ(fake->requestCount(), 1u);
    EXPECT_TRUE(registeredInFile());  // on disk before any save of the store
    for (int launch = 0; launch < 2; ++launch) start();
    EXPECT_EQ(fake->requestCount(), 1u);
}

TEST_F(QVRegisterTest, AnErrorOrNoAnswerInTimeIsTriedAgainAtALaterStart) {
    struct Case {
        const char* name;
        FakeReply reply;
    };
    const Case failures[] = {
        {"500", {.status = 500, .body = "down"}},
        {"404", {.status = 404}},
        {"too slow", {.status = 200, .delayMs = 1500}},
    };
    // With a limit of 400 ms the reply delayed by 1500 ms comes too late, so even its status of
    // 200 counts as a failure.
    Reg::setParams({.timeoutMs = 400});
    size_t expected = 0;
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        fake->on("GET", "/plimmets-register", c.reply);
        engine::log::Capture log;
        start();
        EXPECT_EQ(fake->requestCount(), ++expected);  // one request, no retry within the start
        EXPECT_EQ(log.count(kError), 1u);
        EXPECT_FALSE(registeredInFile());
    }
    Reg::setParams({});
    // A 204 without a body registers as well as a 200 does. After three failed starts this is the
    // fourth request.
    fake->on("GET", "/plimmets-register", {.status = 204});
    start();
    EXPECT_TRUE(registeredInFile());
    EXPECT_EQ(fake->requestCount(), ++expected);
}

TEST_F(QVRegisterTest, EachPlatformHasItsAddressAndAnAbsentOneSendsNothing) {
    qv::setPlatformOverride("android");
    qv::loadDevices();
    fake->on("GET", "/plimmetsand-register", {.status = 200});
    start();
    ASSERT_EQ(fake->requestCount(), 1u);
    EXPECT_EQ(fake->requests()[0].path, "/plimmetsand-register");

    // The android start above left its mark, which would end the next start before it looked for
    // an address. The mark has to go from the file too, since start() reads the store back from
    // there.
    qv::QVSettings().write(Reg::kRegisteredKey, engine::nil, true);
    engine::log::Capture log;
    qv::setQVConfig(Reg::kConfigName, Table{{"iOS", fake->url("/plimmets-register")}});
    start();
    EXPECT_TRUE(log.contains("WARNING : QVRegister : register - no url found!"));
    qv::setQVConfig(Reg::kConfigName,
                    Table{{"android", "https://short.example.invalid/plimmetsand-register"}});
    start();
    EXPECT_TRUE(
        log.contains("WARNING : QVRegister : service - off (placeholder address on short.example.invalid)"));
    EXPECT_EQ(fake->requestCount(), 1u);

    qv::removeQVConfig(Reg::kConfigName);
    // A missing address for one platform is only a warning, but a missing configuration is an
    // error thrown to the caller.
    try {
        Reg::register_();
        ADD_FAILURE() << "registered without configuration";
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(), "ERROR : QVRegister : getRegisterURL - configQVRegister not found!");
    }
}
