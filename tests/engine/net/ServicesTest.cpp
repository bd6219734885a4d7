// Whether a service is on: the committed placeholders send nothing anywhere, and say so once.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/net/Services.h"
#include "engine/storage/Files.h"

using namespace engine;
using namespace engine::net;

// The host decides, along with the scheme. Case and a closing dot make no difference, so
// "INVALID." is off, and so are names below "example.com" and schemes other than http and https.
TEST(Services, PlaceholderAddressesAreOff) {
    for (const char* off : {"", "https://short.example.invalid/plimmets-register", "https://INVALID./x",
                            "http://files.example.com/a.json", "https://example.org", "http://api.example/x",
                            "market://details", "file:///etc/passwd", "not an address"})
        EXPECT_TRUE(isPlaceholderAddress(off)) << off;
    // Near misses that must stay on: "invalid" as the first label and not the last, and
    // "myexample.com", which merely ends in the same letters.
    for (const char* on : {"https://api.plimmets.test/x", "http://127.0.0.1:4000/register",
                           "https://invalid.plimmets.test/", "https://myexample.com/"})
        EXPECT_FALSE(isPlaceholderAddress(on)) << on;
}

TEST(Services, AnOffServiceSaysSoOncePerRun) {
    // Which services have been reported is remembered across tests, so it is cleared before this
    // one and again after it.
    resetServiceReports();
    log::Capture log;
    // A usable address comes back unchanged and logs nothing.
    EXPECT_EQ(serviceAddress("QVRegister", "http://127.0.0.1:4000/r"), "http://127.0.0.1:4000/r");
    for (int i = 0; i < 3; ++i) {
        // Three rounds for two services give two warnings in all: the repeat is suppressed for
        // each service by itself.
        EXPECT_FALSE(serviceAddress("QVRegister", "https://short.example.invalid/r"));
        EXPECT_FALSE(serviceAddress("QVAnalytics", ""));
    }
    EXPECT_EQ(log.warnings(),
              (std::vector<std::string>{
                  "WARNING : QVRegister : service - off (placeholder address on short.example.invalid)",
                  "WARNING : QVAnalytics : service - off (no address configured)"}));
    resetServiceReports();
}

TEST(Services, EveryCommittedAddressIsAPlaceholder) {
    auto text = files::read(std::string(PLIMMETS_SOURCE_DIR) + "/settings/services.example.json");
    ASSERT_TRUE(text);
    auto decoded = json::decode(*text);
    ASSERT_TRUE(decoded.value && decoded.value->isTable());
    int addresses = 0;
    // A std::function and not a plain lambda, because it calls itself for nested tables.
    std::function<void(const Value&)> visit = [&](const Value& v) {
        if (v.isTable()) {
            v.asTable().forEach([&](const Value&, const Value& child) { visit(child); });
        } else if (v.isText() && v.asText().find("://") != std::string::npos) {
            ++addresses;
            EXPECT_TRUE(isPlaceholderAddress(v.asText())) << v.asText() << " would reach a real service";
        }
    };
    visit(*decoded.value);
    // Keeps the test from passing on a file in which no address was found.
    EXPECT_GT(addresses, 0);
}
