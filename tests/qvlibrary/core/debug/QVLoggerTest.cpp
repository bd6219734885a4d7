// The logger prints numbered, prefixed lines only with the library's debug switch.

#include "qvlibrary/core/QVLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "qvlibrary/core/QVConfigRegistry.h"

namespace {

using Lines = std::vector<std::string>;

class QVLogger : public ::testing::Test {
  protected:
    // The configuration is set before load() so that the logger finds the switch there. Changing
    // the configuration alone is not relied on anywhere here; a load() follows each time.
    void load(bool debug) {
        qv::setQVConfig("configQV", engine::Table{{"debug", debug}});
        qv::QVLogger::load();
    }
    // Loading again with no configuration turns the logger off, so a test that switched it on does
    // not affect the next one.
    void TearDown() override {
        qv::clearQVConfigs();
        qv::QVLogger::load();
    }
};

TEST_F(QVLogger, PrintsNothingWithoutTheDebugSwitch) {
    load(false);
    // Capturing starts after loading, so only what the four calls print would be counted.
    engine::log::Capture capture;
    qv::QVLogger::info({"a"});
    qv::QVLogger::warning({"a"});
    qv::QVLogger::error({"a"});
    qv::QVLogger::log(qv::kLoggerCritical, {"a"});
    EXPECT_TRUE(capture.lines().empty());
    qv::clearQVConfigs();
    qv::QVLogger::load();
    EXPECT_FALSE(qv::QVLogger::enabled()) << "no configuration: off";
}

TEST_F(QVLogger, NumbersEachValueAfterTheLevelsPrefix) {
    load(true);
    engine::log::Capture capture;
    engine::Table table{{"k", 7}};
    // Six lines are expected: one blank, one for the text, three for the table and one for 3.5. A
    // table takes a single number however many lines it fills, so 3.5 is number 3.
    qv::QVLogger::info({"first", table, 3.5, engine::Value(), "after the nil"});
    const Lines& lines = capture.lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "INFO:1: first");
    // Only the start and the closing brace character are compared, because the text between them
    // is left open.
    EXPECT_EQ(lines[2].rfind("INFO:2: table: ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].back(), '{');
    EXPECT_EQ(lines[3], "  [k] => 7");
    EXPECT_EQ(lines[4], "}");
    EXPECT_EQ(lines[5], "INFO:3: 3.5") << "printing stops at the first nil";
}

TEST_F(QVLogger, LogPicksThePrefixByLevel) {
    load(true);
    // Debug shares the INFO prefix. A null expectation marks an unknown level, which prints
    // nothing, not even the blank line that precedes the others.
    const std::pair<const char*, const char*> cases[] = {
        {qv::kLoggerInfo, "INFO:1: x"},         {qv::kLoggerDebug, "INFO:1: x"},
        {qv::kLoggerWarning, "WARNING:1: x"},   {qv::kLoggerError, "ERROR:1: x"},
        {qv::kLoggerCritical, "CRITICAL:1: x"}, {"LoggerVerbose", nullptr},
    };
    for (auto [level, expected] : cases) {
        // A fresh capture for each level keeps earlier output out. The number is 1 every time
        // because counting restarts with each call.
        engine::log::Capture capture;
        qv::QVLogger::log(level, {"x"});
        if (expected)
            EXPECT_EQ(capture.lines(), (Lines{"", expected})) << level;
        else
            EXPECT_TRUE(capture.lines().empty()) << level;
    }
}

}  // namespace
