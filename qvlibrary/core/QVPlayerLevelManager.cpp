/*
 * Keeps a player's level and experience in a settings record and derives the experience thresholds
 * between levels. The manager itself holds just the key and the event target, so its operations
 * read the record anew. A gain runs from increaseExperience through setCurrentExperience, which
 * calls increaseLevel for the thresholds passed and then stores the total. Threshold lookups can
 * write too, since they cache what they compute, so a method that changes fields after a lookup
 * reads the record again first. Changes are written before their event goes out.
 */
#include "qvlibrary/core/QVPlayerLevelManager.h"

#include <cmath>
#include <limits>
#include <map>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace qv::QVPlayerLevelManager {

namespace {

// Stands for a threshold that no finite experience reaches; callers test with std::isfinite before
// they store a threshold.
constexpr double kUnreachable = std::numeric_limits<double>::infinity();

// Built at first use and not changed afterwards, so the pointers progressionStep hands out stay
// valid. A missing "base" counts as 0, which gives a step of 0 and therefore no growth.
const std::map<std::string, Step, std::less<>>& progressions() {
    static const std::map<std::string, Step, std::less<>> steps = {
        {kGeometricProgression,
         [](double previous, const engine::Table& params) { return previous * params.number("base", 0); }},
    };
    return steps;
}

// A missing key, another kind of value, NaN and infinity all give the fallback, so callers can
// calculate with the result.
double finiteNumber(const engine::Table& t, const char* key, double fallback) {
    const engine::Value v = t.get(key);
    return v.isNumber() && std::isfinite(v.asNumber()) ? v.asNumber() : fallback;
}

int64_t wholeNumber(const engine::Table& t, const char* key, int64_t fallback) {
    const engine::Value v = t.get(key);
    return v.isInteger() ? v.asInteger() : fallback;
}

// The cache is a map by level: the file holds {"1": 0, "2": 1500, ...}, never the JSON array that
// levels 1..n would otherwise make. Older files hold that array; it reads back as the same levels
// and is written as a map at the next save.
engine::Table cacheOf(engine::Table& record) {
    auto cache = record.table("experienceForLevel");
    if (!cache) {
        cache = engine::Table();
        // getExperienceForLevel adds thresholds through the returned table but writes only the
        // record, so a new cache has to be attached to it here.
        record.set("experienceForLevel", *cache);
    }
    cache->setKeyedByNumber(true);
    return *cache;
}

// A cached threshold. Levels are number keys in memory; the file writes them as decimal texts,
// which read back as numbers, and a text key of the same level counts too.
std::optional<double> cached(const engine::Table& cache, int64_t level) {
    engine::Value v = cache.get(level);
    if (v.isNil()) v = cache.get(std::to_string(level));
    if (v.isNumber() && std::isfinite(v.asNumber())) return v.asNumber();
    return std::nullopt;
}

// The highest cached level below `level`, from `lowest` up.
std::optional<int64_t> nearestCachedBelow(const engine::Table& cache, int64_t level, int64_t lowest) {
    std::optional<int64_t> best;
    for (const auto& key : cache.keys()) {
        int64_t l = 0;
        if (key.isInteger()) {
            l = key.asInteger();
        } else if (key.isText()) {
            char* end = nullptr;
            l = std::strtoll(key.asText().c_str(), &end, 10);
            // "12a" stops at the "a" and is skipped. An empty text needs its own test, because
            // there the parse ends on the terminator as well.
            if (key.asText().empty() || *end != '\0') continue;
        } else {
            continue;
        }
        if (l < lowest || l >= level || (best && l <= *best)) continue;
        // Only a level whose threshold cached() can read counts, so a caller starting from the
        // result finds a usable value there.
        if (cached(cache, l)) best = l;
    }
    return best;
}

// With the default params the cache starts as 1 -> 0 and 2 -> 1500, and experienceDeltaToLevelUp
// is 1500.
engine::Table newRecord(const Params& p) {
    engine::Table cache;
    cache.setKeyedByNumber(true);
    cache.set(p.initialLevel, p.initialExperience);
    cache.set(p.initialLevel + 1, p.initialExperienceToLevelUp);
    engine::Table record{
        {"initialLevel", p.initialLevel},
        {"currentLevel", p.initialLevel},
        {"minLevel", p.minLevel},
        {"initialExperience", p.initialExperience},
        {"currentExperience", p.initialExperience},
        {"initialExperienceToLevelUp", p.initialExperienceToLevelUp},
        {"currentExperienceDelta", 0},
        {"experienceDeltaToLevelUp", p.initialExperienceToLevelUp - p.initialExperience},
        {"experienceProgression",
         engine::Table{{"type", p.experienceProgression.type}, {"params", p.experienceProgression.params}}},
        {"experienceForLevel", cache},
    };
    if (p.maxLevel) record.set("maxLevel", *p.maxLevel);  // absent: unbounded
    return record;
}

}  // namespace

const Step* progressionStep(const std::string& type) {
    auto it = progressions().find(type);
    return it == progressions().end() ? nullptr : &it->second;
}

std::shared_ptr<Manager> create(Params params) {
    const Step* step = progressionStep(params.experienceProgression.type);
    // The step is dereferenced below, so an unknown type has to fail first. The params are checked
    // even when a stored record then makes them unused.
    engine::qvAssert(step != nullptr,
                     "ERROR : QVPlayerLevelManager : new - unknown experience progression \"" +
                         params.experienceProgression.type + "\"");
    engine::qvAssert(params.initialExperienceToLevelUp > params.initialExperience,
                     "ERROR : QVPlayerLevelManager : new - initialExperienceToLevelUp must lie above "
                     "initialExperience");
    const double second = params.initialExperienceToLevelUp;
    // Tries one step, since a step is added to the previous threshold: 1500 + 1500 x 1.32 = 3480
    // by default. A base of 0 gives 1500 again and is refused.
    const double third = second + (*step)(second, params.experienceProgression.params);
    engine::qvAssert(std::isfinite(third) && third > second,
                     "ERROR : QVPlayerLevelManager : new - the experience progression does not grow");

    // The constructor is private and open to this friend function only, so std::make_shared could
    // not call it.
    std::shared_ptr<Manager> manager(new Manager());
    manager->key_ = params.key;
    auto& store = QVSettings();
    const engine::Value stored = store.read(params.key);
    // A record without a cache table is left as it is; cacheOf adds one at the first threshold
    // lookup. A stored value that is no table is replaced.
    if (auto record = stored.tableOrNone(); record && record->table("experienceForLevel")) {
        cacheOf(*record);  // read from a file: the cache is a map again before the next save
    } else if (!record) {
        if (!stored.isNil())
            engine::log::warning("WARNING : QVPlayerLevelManager : new - the record under \"" + params.key +
                                 "\" is no record, starting afresh");
        store.write(params.key, newRecord(params));
    }
    return manager;
}

engine::Table Manager::record(const char* operation) const {
    auto table = QVSettings().read(key_).tableOrNone();
    engine::qvAssert(table.has_value(), std::string("ERROR : QVPLayerLevelManager : ") + operation +
                                            " - Player level manager has no info on player");
    return *table;
}

engine::Table Manager::savedInfo() const {
    return record("savedInfo");
}

void Manager::write(const engine::Table& record) const {
    QVSettings().write(key_, record);
}

// A fractional limit is rounded down, so 10.7 allows level 10. Anything but a finite number means
// no limit.
std::optional<int64_t> Manager::maxLevel(const engine::Table& record) const {
    const engine::Value v = record.get("maxLevel");
    if (v.isNumber() && std::isfinite(v.asNumber())) return static_cast<int64_t>(std::floor(v.asNumber()));
    return std::nullopt;
}

int64_t Manager::getLevel() const {
    const engine::Table r = record("getLevel");
    return wholeNumber(r, "currentLevel", wholeNumber(r, "initialLevel", 1));
}

// Changes currentLevel alone: the experience, its delta and the distance to the next level keep
// their stored values.
void Manager::setLevel(std::optional<int64_t> level) {
    engine::Table r = record("setLevel");
    if (!level) return;
    const auto highest = maxLevel(r);
    if (*level < wholeNumber(r, "minLevel", 0) || (highest && *level > *highest)) return;
    r.set("currentLevel", *level);
    write(r);
}

std::optional<double> Manager::getExperienceForLevel(std::optional<int64_t> level,
                                                     std::optional<int64_t> fromLevel) const {
    engine::Table r = record("getExperienceForLevel");
    if (!level) return std::nullopt;
    engine::Table cache = cacheOf(r);
    // A cached threshold wins, so fromLevel matters only for a level that is not cached yet.
    if (auto t = cached(cache, *level)) return *t;
    const double value = calculateExperienceForLevel(*level, fromLevel);
    // Unreachable levels stay out of the cache: JSON has no infinity.
    if (std::isfinite(value)) {
        cache.set(*level, value);
        write(r);
    }
    return value;
}

// Adds one step per level to a known threshold. By default level 4, with levels 1 and 2 cached,
// starts at 1500 and passes 3480 to reach 8073.6. The levels passed on the way are not cached
// here.
double Manager::calculateExperienceForLevel(int64_t level, std::optional<int64_t> fromLevel) const {
    engine::Table r = record("calculateExperienceForLevel");
    const int64_t initialLevel = wholeNumber(r, "initialLevel", 1);
    // The first level and those below it share the initial experience; the progression starts
    // above them.
    if (level <= initialLevel) return finiteNumber(r, "initialExperience", 0);
    engine::Table cache = cacheOf(r);
    // Growing from the first level's zero would give every later level a threshold of zero: start
    // from the nearest threshold known below instead.
    int64_t from = fromLevel.value_or(nearestCachedBelow(cache, level, initialLevel).value_or(initialLevel));
    // No from level is passed on, so the lookup starts from a level strictly below and the
    // recursion ends.
    if (level <= from) return getExperienceForLevel(from).value_or(kUnreachable);
    double value = 0;
    if (from <= initialLevel) {
        // The level after the first has its own threshold in the record.
        from = initialLevel + 1;
        value = finiteNumber(r, "initialExperienceToLevelUp", kUnreachable);
        if (!(value > finiteNumber(r, "initialExperience", 0))) return kUnreachable;
    } else {
        value = getExperienceForLevel(from).value_or(kUnreachable);
    }

    auto progression = r.table("experienceProgression");
    const Step* step = progressionStep(progression ? progression->text("type") : std::string());
    const engine::Table params =
        progression ? progression->table("params").value_or(engine::Table()) : engine::Table();
    if (!step) return kUnreachable;
    // For the level right after the first, from equals level and the loop does not run: the
    // record's own threshold is the answer.
    for (int64_t l = from + 1; l <= level; ++l) {
        const double next = value + (*step)(value, params);
        // The negated comparison also catches NaN, and a step too small to change the sum; the
        // second test catches overflow.
        if (!(next > value) || !std::isfinite(next)) return kUnreachable;
        value = next;
    }
    return value;
}

// Passing the current level as the start leaves a single step to compute when that level is
// cached. maxLevel is not consulted, so the highest level can still have a finite threshold above
// it.
double Manager::getExperienceToLevelUp() const {
    const int64_t level = getLevel();
    return getExperienceForLevel(level + 1, level).value_or(kUnreachable);
}

double Manager::getExperienceDeltaToLevelUp() const {
    return finiteNumber(record("getExperienceDeltaToLevelUp"), "experienceDeltaToLevelUp", 0);
}

double Manager::getCurrentExperience() const {
    return finiteNumber(record("getCurrentExperience"), "currentExperience", 0);
}

// Experience gained since the last level-up: increaseLevel sets it to 0 and setCurrentExperience
// adds each change.
double Manager::getExperienceDelta() const {
    return finiteNumber(record("getExperienceDelta"), "currentExperienceDelta", 0);
}

void Manager::increaseLevel() {
    engine::Table r = record("increaseLevel");
    const int64_t next = getLevel() + 1;
    const auto highest = maxLevel(r);
    if (next < wholeNumber(r, "minLevel", 0) || (highest && next > *highest)) return;
    const double reached = getExperienceToLevelUp();
    if (!std::isfinite(reached)) return;  // a level no experience reaches
    // The threshold after the one just reached gives the new distance: going from level 1 to 2 by
    // default, 3480 - 1500 = 1980.
    const double following = getExperienceForLevel(next + 1, next).value_or(kUnreachable);
    r = record("increaseLevel");  // the lookups may have cached thresholds
    r.set("currentExperience", reached);
    r.set("currentExperienceDelta", 0);
    // With no reachable level beyond, nil is stored, which getExperienceDeltaToLevelUp reads as 0.
    r.set("experienceDeltaToLevelUp",
          std::isfinite(following) ? engine::Value(following - reached) : engine::Value());
    r.set("currentLevel", next);
    // The event reads the record back from the store, so the write has to come first.
    write(r);
    dispatchLevelUpEvent();
}

void Manager::setCurrentExperience(std::optional<double> experience) {
    // Called for its check alone: a missing record fails even when the argument would be ignored.
    record("setCurrentExperience");
    if (!experience || std::isnan(*experience)) return;
    const double x = *experience;
    // One level per threshold passed. A loop rather than the chain of calls, which ends when the
    // level cannot rise any more or the next threshold is out of reach.
    for (;;) {
        const double threshold = getExperienceToLevelUp();
        // An infinite x would pass the first test against an infinite threshold, so the threshold
        // is tested as well.
        if (!(x >= threshold) || !std::isfinite(threshold)) break;
        // increaseLevel does not report a refusal. Comparing the level before and after is what
        // ends the loop then, as the threshold stays passed.
        const int64_t before = getLevel();
        increaseLevel();
        if (getLevel() == before) break;  // at the highest level
    }
    engine::Table r = record("setCurrentExperience");
    const double previous = finiteNumber(r, "currentExperience", 0);
    // After level-ups the stored experience is the last threshold reached: 4000 on a new default
    // record leaves level 3 at 3480 and a delta of 520. A lower x reduces the delta, but the level
    // does not fall.
    r.set("currentExperienceDelta", finiteNumber(r, "currentExperienceDelta", 0) + x - previous);
    r.set("currentExperience", x);
    write(r);
    dispatchExperienceChangedEvent();
}

void Manager::increaseExperience(std::optional<double> amount) {
    record("increaseExperience");
    // The negated test refuses NaN too. An amount of 0 passes, and still writes the record and
    // sends the event.
    if (!amount || !(*amount >= 0) || !std::isfinite(*amount)) return;
    setCurrentExperience(getCurrentExperience() + *amount);
}

void Manager::dispatchLevelManagerEvent(const std::string& phase) const {
    const engine::Table r = record("dispatchLevelManagerEvent");
    const double toLevelUp = getExperienceToLevelUp();
    engine::Table event{
        {"name", kPlayerLevelEvent},
        {"phase", phase},
        {"target", target_},
        {"currentLevel", wholeNumber(r, "currentLevel", 1)},
        {"currentExperience", finiteNumber(r, "currentExperience", 0)},
        {"currentExperienceDelta", finiteNumber(r, "currentExperienceDelta", 0)},
        {"experienceDeltaToLevelUp", finiteNumber(r, "experienceDeltaToLevelUp", 0)},
    };
    // The field is left out when the next level is unreachable, so listeners have to allow for its
    // absence.
    if (std::isfinite(toLevelUp)) event.set("experienceToLevelUp", toLevelUp);
    engine::runtime().dispatchEvent(event);
}

}  // namespace qv::QVPlayerLevelManager
