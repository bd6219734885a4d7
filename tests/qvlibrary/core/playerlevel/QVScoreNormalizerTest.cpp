// The 44 score bands at their borders, the scale, and the play-count labels.

#include "qvlibrary/core/QVScoreNormalizer.h"

#include <gtest/gtest.h>

#include "qvlibrary/core/QVConfigRegistry.h"

namespace {

namespace SN = qv::QVScoreNormalizer;

class QVScoreNormalizer : public ::testing::Test {
  protected:
    // The configuration set by one test outlives it, so a scale left behind would alter the
    // results of the next.
    void TearDown() override { qv::clearQVConfigs(); }
};

TEST_F(QVScoreNormalizer, ScoresFallIntoTheBandAboveThem) {
    EXPECT_EQ(SN::bands().size(), 44u);
    // A band is named by its upper border, and a score on a border belongs to the band above:
    // 19.99 gives 20, but 20 gives 25. Negative scores fall into the first band, and scores from
    // 1000 up stay in the last.
    const std::pair<double, double> cases[] = {
        {-3, 1},    {0, 1},       {0.5, 1},    {1, 2},      {19.99, 20},  {20, 25},
        {24, 25},   {25, 30},     {50, 60},    {99, 100},   {100, 120},   {199, 200},
        {200, 300}, {299.5, 300}, {900, 1000}, {999, 1000}, {1000, 1000}, {5000, 1000},
    };
    for (auto [score, band] : cases) EXPECT_EQ(SN::normalize(score), band) << score;
}

TEST_F(QVScoreNormalizer, TheScaleStretchesEveryBand) {
    qv::setQVConfig("configQVScore", engine::Table{{"scale", 10}});
    // With a scale of 10, 1234 counts as 123.4, which falls into the band of 140, and the result
    // is scaled back to 1400.
    EXPECT_EQ(SN::normalize(1234), 1400);
    EXPECT_EQ(SN::normalize(9), 10);
    EXPECT_EQ(SN::normalize(20000), 10000);
    for (double bad : {0.0, -2.0}) {
        qv::setQVConfig("configQVScore", engine::Table{{"scale", bad}});
        // 20 lies on a border, so 25 is the unscaled answer.
        EXPECT_EQ(SN::normalize(20), 25) << "a scale of " << bad << " counts as 1";
    }
    qv::setQVConfig("configQVScore", engine::Table{{"scale", "big"}});
    EXPECT_EQ(SN::normalize(20), 25);
}

TEST_F(QVScoreNormalizer, PlayCountsBecomeLabelsFromTwenty) {
    // Counts below 20 stay numbers. From 20 on a label names the highest step reached, so 49 gives
    // "45+" and 99 still gives "50+".
    const std::pair<int64_t, engine::Value> cases[] = {
        {0, 0},      {19, 19},    {20, "20+"}, {24, "20+"},   {25, "25+"},   {44, "40+"},
        {49, "45+"}, {50, "50+"}, {99, "50+"}, {100, "100+"}, {250, "100+"},
    };
    for (const auto& [count, label] : cases) EXPECT_EQ(SN::normalizePlayCount(count), label) << count;
}

}  // namespace
