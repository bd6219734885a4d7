// The game's online and notification flows seen from outside: the real binary, run headless in
// several launches over one documents folder, against the fake services as a program of its own.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "engine/core/Json.h"
#include "engine/net/Encoding.h"
#include "tests/support/FakeServicesProcess.h"
#include "tests/support/RunBinary.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::Table;
using engine::Value;
using testsupport::GameRun;

// Where the alerts' buttons are drawn for a one-line push text and for the rating prompt.
constexpr const char* kPushView = "221 275";
constexpr const char* kRateLater = "tap 98 296";
constexpr const char* kRate = "tap 221 296";
constexpr const char* kBack = "key back";  // dismisses the prompt without a choice: as "Not now"
// Written to the release pair of the services file and expected back in the Authorization header
// of the device token request.
constexpr const char* kPushKey = "release-key-1234567890";
constexpr const char* kPushSecret = "release-secret-1234567";

// A table that cannot be encoded gives an empty object, so the file is still valid JSON. The
// stream is a temporary and closes at the end of the statement, before a launch can read the file.
void writeJson(const std::string& file, const Table& table) {
    std::ofstream(file) << engine::json::encode(table).text.value_or("{}");
}

// The documents folder lasts for a whole test, so each launch finds what the one before it stored.
// Scripts, screenshots and the services file go to the scratch folder, apart from the game's own
// files.
class OnlineBinary : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(documents.ok() && scratch.ok()); }

    // Runs one launch from a script file with its own number. The quit line is added here, so a
    // script passed in does not need one. The extra text goes into the command line as it is, so
    // callers must quote the paths in it.
    GameRun run(const std::string& script, const std::string& extra = "") {
        const std::string file = scratch / ("script-" + std::to_string(++runs) + ".txt");
        std::ofstream(file) << script << "\nquit\n";
        return testsupport::runCommand(std::string(PLIMMETS_BINARY_DIR) + "/plimmets --headless --window 1 " +
                                       "--documents '" + documents.path() + "' --script '" + file + "' " +
                                       extra);
    }
    std::string settingsFile() const { return documents / "QVSettingsFile.json"; }
    // Reads the file anew on each call, so it shows what the last finished launch saved.
    Table settings() const { return testsupport::readJsonFile(settingsFile()); }

    // The placeholder services with the fake's addresses in place of the outside ones.
    std::string servicesFor(const testsupport::FakeServicesProcess& fake) {
        Table services =
            testsupport::readJsonFile(std::string(PLIMMETS_SOURCE_DIR) + "/settings/services.example.json");
        // Links opened from a push start with this address, which is why the first test expects
        // its link on the fake.
        services.set("shortLinkBaseURL", fake.url("/"));
        services.set("register", Table{{"iOS", fake.url("/plimmets-register")},
                                       {"android", fake.url("/plimmetsand-register")}});
        // Replaces the whole push table and leaves only a release pair, so a token request with
        // these credentials shows that the release pair was used.
        services.set("push", Table{{"apiBaseURL", fake.url("")},
                                   {"release", Table{{"appKey", kPushKey}, {"appSecret", kPushSecret}}}});
        const std::string file = scratch / "services.json";
        writeJson(file, services);
        return file;
    }

    testsupport::TempFolder documents{"plimmets-online-docs"};
    testsupport::TempFolder scratch{"plimmets-online"};
    int runs = 0;
};

}  // namespace

TEST_F(OnlineBinary, RegistersOnceSendsTheDeviceTokenAndOpensAPushOnlyOnView) {
    std::string error;
    // The fake is given just two routes, the registration and the upload of this one device token.
    auto fake = testsupport::FakeServicesProcess::start(
        std::string(PLIMMETS_BINARY_DIR) + "/fake_services", scratch.path(),
        Table{
            {"routes", Table::list({Table{{"method", "GET"}, {"path", "/plimmets-register"}, {"body", "ok"}},
                                    Table{{"method", "PUT"}, {"path", "/api/device_tokens/0a1b2c3d"}}})}},
        &error);
    ASSERT_TRUE(fake) << error;
    const std::string services = "--services '" + servicesFor(*fake) + "'";

    // The waits around the device token keep the registration ahead of the upload; the checks by
    // index below depend on that order.
    GameRun first =
        run("waitnet 5000\ndevicetoken 0a1b2c3d\nwaitnet 5000\nwait 500\n"
            "push Try Super Game now!\nwait 300\nscreenshot " +
                (scratch / "push.png") + "\ntap " + kPushView + "\nwait 300",
            services);
    ASSERT_EQ(first.status, 0) << first.output;
    // The link is made from the push text: "Try Super Game now!" becomes try-super-game-now, in
    // lower case, with hyphens for spaces and no exclamation mark.
    EXPECT_NE(first.output.find("openURL : " + fake->url("/try-super-game-now") + " (recorded, not opened)"),
              std::string::npos)
        << first.output;
    // The game's output must not reveal the push secret, although the launch used it.
    EXPECT_EQ(first.output.find(kPushSecret), std::string::npos);
    EXPECT_EQ(settings().get("kQVRegistered"), Value(true));

    // The stored kQVRegistered flag must keep this launch from registering again, and its script
    // brings no token, so the total stays at two requests.
    GameRun second = run("waitnet 3000\nwait 500", services);
    ASSERT_EQ(second.status, 0) << second.output;

    auto requests = fake->requests();
    ASSERT_TRUE(fake->stop());
    ASSERT_EQ(requests.size(), 2u) << "one registration in two launches, one token";
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/plimmets-register");
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].path, "/api/device_tokens/0a1b2c3d");
    // HTTP Basic authentication: the key and the secret joined by a colon, then encoded as base64.
    EXPECT_EQ(requests[1].header("Authorization"),
              "Basic " + engine::net::base64Encode(std::string(kPushKey) + ":" + kPushSecret));
    EXPECT_EQ(requests[1].body, "");
}

TEST_F(OnlineBinary, TheRatingPromptComesAtItsPlayCountsAcrossLaunches) {
    // Each launch ends one game (the game-over shortcut counts it as a game does) and taps where the
    // prompt's "Not now" would be (or presses the back key): a count cleared from the state shows
    // that the prompt came.
    struct Launch {
        int playCountBefore;  // 0: as the last launch left it
        bool prompts;
        const char* answer = kRateLater;  // a script line
    };
    const Launch launches[] = {
        {3, true},  {0, false}, {11, true, kBack}, {27, true},   {41, true},
        {61, true}, {0, false}, {81, true, kRate}, {101, false},  // rated: never again
    };
    writeJson(settingsFile(), Table{{"appliedFixture", true}});
    int launch = 0;
    for (const Launch& l : launches) {
        SCOPED_TRACE("launch " + std::to_string(++launch));
        if (l.playCountBefore) {
            Table stored = settings();
            stored.set("playCount", l.playCountBefore);
            writeJson(settingsFile(), stored);
        }
        GameRun game = run(std::string("wait 1500\n") + l.answer + "\nwait 300", "--demo gameover");
        ASSERT_EQ(game.status, 0) << game.output;
        const Table status = settings().get("kQVRatingStatus").asTable();
        EXPECT_EQ(status.get("kEventUses"), Value(launch));  // every launch counted, none lost
        const bool rated = l.answer == kRate;
        EXPECT_EQ(status.get("playCount").isNil(), l.prompts && !rated);  // "Not now" clears the count
        EXPECT_EQ(game.output.find("openURL : https://apps.example.invalid/WebObjects/MZStore.woa/wa/"
                                   "viewContentsUserReviews (recorded, not opened)") != std::string::npos,
                  rated)
            << game.output;
        EXPECT_EQ(status.boolean("kApplicationRated"), launch >= 8);
    }
}

TEST_F(OnlineBinary, TheReminderIsAWeekAheadUntilTheAlertsSwitchIsOff) {
    const std::string schedule = documents / "localNotifications.json";
    // Taken before the launch, while the upper bound reads the clock afterwards, so the fire time
    // must lie between the two plus 604800 seconds, which is 7 * 24 * 3600.
    const int64_t before = std::time(nullptr);
    ASSERT_EQ(run("wait 500").status, 0);
    Table scheduled = testsupport::readJsonFile(schedule).get("scheduled").asTable();
    ASSERT_EQ(scheduled.length(), 1);
    // Tables read from JSON lists count from 1, so this is the first and only entry.
    const Table reminder = scheduled.get(1).asTable();
    EXPECT_EQ(reminder.text("name"), "BasicLocalNotification");
    EXPECT_EQ(reminder.text("alert"), "The Plims need you! Come and play!");
    EXPECT_GE(reminder.number("fireAt"), before + 604800);
    EXPECT_LE(reminder.number("fireAt"), std::time(nullptr) + 604800);

    // Options, then ALERTS to "no": nothing is scheduled, nor at the next start.
    ASSERT_EQ(run("wait 800\ntap 219 282\nwait 800\ntap 218 265\nwait 300").status, 0);
    EXPECT_EQ(testsupport::readJsonFile(schedule).get("scheduled").asTable().length(), 0);
    EXPECT_EQ(settings().get("kQVLocalNotificationsEnabled"), Value(false));
    // The same script scheduled one reminder at the start of the test; now the stored switch alone
    // must prevent it.
    ASSERT_EQ(run("wait 500").status, 0);
    EXPECT_EQ(testsupport::readJsonFile(schedule).get("scheduled").asTable().length(), 0);
}
