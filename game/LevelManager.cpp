/*
 * Tracks a player's level and experience in one settings record and announces changes as events.
 * Experience is a running total, and each level has a threshold on that total, grown geometrically
 * and cached in the record. increaseExperience adds to the total and calls setCurrentExperience,
 * which calls increaseLevel for each threshold passed and then stores what is left. State is
 * written before its event goes out, so a listener that reads the record finds the new values.
 */
#include "game/LevelManager.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace game::LevelManager {

namespace {

// Each threshold is the one before plus base times it, so a base of 1.25 multiplies by 2.25: 9000,
// 20250, 45562.5.
constexpr double kDefaultBase = 1.25;
constexpr double kDefaultFirstThreshold = 9000;
constexpr int64_t kMaxCachedSteps = 4096;

// JSON holds no infinity: an unbounded maximum is stored as the largest finite number, which
// reads back as a number above every level.
double storableMaximum(double maxLevel) {
    return std::isfinite(maxLevel) ? maxLevel : DBL_MAX;
}

// The cache starts with two entries: the first level at the initial experience and the next at the
// first threshold. Later thresholds are added when asked for.
engine::Table newRecord(const Params& p) {
    engine::Table cache;
    cache.set(p.initialLevel, p.initialExperience);
    cache.set(p.initialLevel + 1, p.initialExperienceToLevelUp);
    return engine::Table{
        {"initialLevel", p.initialLevel},
        {"currentLevel", p.initialLevel},
        {"minLevel", p.minLevel},
        {"maxLevel", storableMaximum(p.maxLevel)},
        {"initialExperience", p.initialExperience},
        {"currentExperience", p.initialExperience},
        {"initialExperienceToLevelUp", p.initialExperienceToLevelUp},
        {"currentExperienceDelta", 0},
        {"experienceDeltaToLevelUp", p.initialExperienceToLevelUp - p.initialExperience},
        {"experienceProgression", engine::Table{{"type", kGeometricProgression},
                                                {"params", engine::Table{{"base", p.progressionBase}}}}},
        {"experienceForLevel", cache},
    };
}

void write(const engine::Table& record) {
    qv::QVSettings().write(kLevelManagerKey, record);
}

// The stored record; made from the defaults when none is stored or the stored value is no record.
engine::Table record() {
    engine::Value stored = qv::QVSettings().read(kLevelManagerKey);
    if (auto table = stored.tableOrNone()) return *table;
    if (!stored.isNil())
        engine::log::warning("WARNING : LevelManager : get - stored record is not a record, starting afresh");
    engine::Table fresh = newRecord(Params{});
    write(fresh);
    return fresh;
}

// Damaged or missing fields give the fallback, so the arithmetic that follows works on finite
// numbers.
double finiteNumber(const engine::Table& t, const char* key, double fallback) {
    engine::Value v = t.get(key);
    return v.isNumber() && std::isfinite(v.asNumber()) ? v.asNumber() : fallback;
}

int64_t wholeNumber(const engine::Table& t, const char* key, int64_t fallback) {
    engine::Value v = t.get(key);
    return v.isInteger() ? v.asInteger() : fallback;
}

double base(const engine::Table& r) {
    auto progression = r.table("experienceProgression");
    auto params = progression ? progression->table("params") : std::nullopt;
    double b = params ? finiteNumber(*params, "base", kDefaultBase) : kDefaultBase;
    // A base of zero would make all later thresholds equal and a negative one would make them
    // fall, so one gain could run through level after level.
    return b > 0 ? b : kDefaultBase;
}

// A lost cache is replaced by an empty one, and threshold then grows the values again from
// initialExperienceToLevelUp.
engine::Table cacheOf(engine::Table& r) {
    if (auto cache = r.table("experienceForLevel")) return *cache;
    engine::Table cache;
    r.set("experienceForLevel", cache);
    return cache;
}

// A cached threshold; the cache is keyed by level numbers.
std::optional<double> cached(const engine::Table& cache, int64_t level) {
    engine::Value v = cache.get(level);
    if (v.isNumber() && std::isfinite(v.asNumber())) return v.asNumber();
    return std::nullopt;
}

// The cached level below `level` with the highest positive threshold to grow from.
std::optional<std::pair<int64_t, double>> nearestPositiveBelow(const engine::Table& cache, int64_t level,
                                                               int64_t initialLevel) {
    // Keeps the highest level seen so far, so the order of the keys does not matter. With initial
    // level 1, entries for 1, 2 and 5 and a wanted level of 9, it picks 5. An unusable entry never
    // displaces a good lower one.
    std::optional<std::pair<int64_t, double>> best;
    for (const auto& key : cache.keys()) {
        if (!key.isInteger()) continue;
        const int64_t l = key.asInteger();
        if (l <= initialLevel || l >= level || (best && l <= best->first)) continue;
        if (auto t = cached(cache, l); t && *t > 0) best = {l, *t};
    }
    return best;
}

// Answers from the cache if it can; levels up to the initial one need the initial experience.
// Otherwise it grows from the nearest usable threshold below and stores each step, so this getter
// can write to the settings.
double threshold(engine::Table& r, int64_t level, std::optional<int64_t> fromLevel) {
    engine::Table cache = cacheOf(r);
    if (auto t = cached(cache, level)) return *t;
    const int64_t initialLevel = wholeNumber(r, "initialLevel", 0);
    if (level <= initialLevel) return finiteNumber(r, "initialExperience", 0);

    // Grow from a positive threshold only: growing from the zero of the first level would make
    // every threshold zero, and a player would then gain levels without end.
    int64_t start = 0;
    double value = 0;
    if (fromLevel && *fromLevel < level) {
        start = *fromLevel;
        // Passing no starting level here keeps the recursion to a single extra call.
        value = threshold(r, start, std::nullopt);
    }
    // Written as a negation so that NaN would also count as unusable.
    if (!(value > 0)) {
        if (auto nearest = nearestPositiveBelow(cache, level, initialLevel)) {
            std::tie(start, value) = *nearest;
        } else {
            // If the wanted level is itself initialLevel + 1, the loop below runs no step and this
            // first threshold is the answer.
            start = initialLevel + 1;
            value = finiteNumber(r, "initialExperienceToLevelUp", kDefaultFirstThreshold);
            if (!(value > 0)) value = kDefaultFirstThreshold;
            cache.set(start, value);
        }
    }
    const double b = base(r);
    if (level - start > kMaxCachedSteps) {
        // Only a damaged record asks this far ahead: answer without a step per level.
        value *= std::pow(1 + b, static_cast<double>(level - start));
        if (std::isfinite(value)) cache.set(level, value);
    } else {
        for (int64_t l = start + 1; l <= level; ++l) {
            value += b * value;
            if (!std::isfinite(value)) break;  // past any reachable experience; not storable in JSON
            cache.set(l, value);
        }
    }
    write(r);
    return value;
}

// Working out the next threshold can itself add to the cache and write the record.
void dispatch(engine::Table r, const char* phase) {
    const int64_t current = wholeNumber(r, "currentLevel", 0);
    engine::Table event{
        {"name", kLevelEvent},
        {"phase", phase},
        {"currentLevel", current},
        {"currentExperience", finiteNumber(r, "currentExperience", 0)},
        {"experienceToLevelUp", threshold(r, current + 1, std::nullopt)},
        {"currentExperienceDelta", finiteNumber(r, "currentExperienceDelta", 0)},
        {"experienceDeltaToLevelUp", finiteNumber(r, "experienceDeltaToLevelUp", 0)},
    };
    engine::runtime().events().dispatchEvent(event);
}

}  // namespace

void init(const Params& params) {
    // A stored record wins, so the parameters count only when there is none yet. A stored value
    // that is not a table is overwritten.
    if (qv::QVSettings().read(kLevelManagerKey).tableOrNone()) return;
    write(newRecord(params));
}

engine::Table get() {
    return record();
}

double getExperienceForLevel(int64_t level, std::optional<int64_t> fromLevel) {
    engine::Table r = record();
    return threshold(r, level, fromLevel);
}

int64_t getCurrentLevel() {
    engine::Table r = record();
    return wholeNumber(r, "currentLevel", wholeNumber(r, "initialLevel", 0));
}

double getExperienceToLevelUp() {
    return getExperienceForLevel(getCurrentLevel() + 1);
}

double getCurrentExperience() {
    return finiteNumber(record(), "currentExperience", 0);
}

void increaseLevel() {
    engine::Table r = record();
    const int64_t current = getCurrentLevel();
    // Moving from level 1 to 2 with the default growth from 9000, reached is 9000 and next is
    // 20250, so 11250 is left to gain. Experience is set to exactly the threshold; the caller adds
    // any surplus.
    const double reached = threshold(r, current + 1, std::nullopt);
    const double next = threshold(r, current + 2, current + 1);
    r.set("currentLevel", current + 1);
    r.set("currentExperience", reached);
    r.set("currentExperienceDelta", 0);
    r.set("experienceDeltaToLevelUp", next - reached);
    write(r);
    dispatch(r, "levelIncrease");
}

void setCurrentExperience(double experience) {
    if (!std::isfinite(experience)) {
        engine::log::warning(
            "WARNING : LevelManager : setCurrentExperience - experience is not a finite number");
        return;
    }
    // One level per threshold passed, then the experience left within the level. A loop rather
    // than the call chain, so a huge amount cannot exhaust the stack.
    for (;;) {
        // Read again on each pass, because increaseLevel stores a changed record of its own.
        engine::Table r = record();
        const double reached = threshold(r, getCurrentLevel() + 1, std::nullopt);
        // At level 1 with thresholds 9000, 20250 and 45562.5, an experience of 21000 passes two:
        // level 2 with 12000 left, then level 3 with 750 left. The third pass stores 21000 with a
        // delta of 750.
        if (std::isfinite(reached) && experience >= reached) {
            increaseLevel();
            const double left = experience - reached;
            // Landing exactly on a threshold ends here, with the level event and no experience
            // event.
            if (!(left > 0)) return;
            experience = getCurrentExperience() + left;
            continue;
        }
        const double previous = finiteNumber(r, "currentExperience", 0);
        // The delta adds up the gains since the level began. A lower experience than before
        // reduces it, but the level never goes down.
        r.set("currentExperienceDelta", finiteNumber(r, "currentExperienceDelta", 0) + experience - previous);
        r.set("currentExperience", experience);
        write(r);
        dispatch(r, "experienceIncrease");
        return;
    }
}

void increaseExperience(double amount) {
    // The negated test turns away NaN along with zero and negative amounts. A sum that overflows
    // is refused by setCurrentExperience.
    if (!(amount > 0) || !std::isfinite(amount)) return;
    setCurrentExperience(getCurrentExperience() + amount);
}

}  // namespace game::LevelManager
