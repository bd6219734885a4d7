// Bounded first-in-first-out caches by id.

#include "qvlibrary/ui/QVCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Caches = qv::QVCache::Caches<engine::Value>;

// The add result is summed as 0 or 1, so taken counts the accepted objects. With size 2, seven
// adds give two successes and five refusals; size 0 refuses from the first add on. A full cache
// turns the new object away and keeps the old ones.
TEST(QVCache, ACacheNeverGrowsPastItsSizeAndGivesTheOldestFirst) {
    for (size_t size : {0u, 1u, 2u, 5u}) {
        qv::QVCache::Cache<engine::Value> cache(size);
        size_t taken = 0;
        for (int i = 0; i < 7; ++i) taken += cache.addObjectToCache(i);
        EXPECT_EQ(taken, std::min<size_t>(size, 7)) << size;
        EXPECT_EQ(cache.objects().size(), std::min<size_t>(size, 7)) << size;
    }
    qv::QVCache::Cache<engine::Value> two(2);
    EXPECT_TRUE(two.addObjectToCache("a"));
    EXPECT_TRUE(two.addObjectToCache("b"));
    EXPECT_FALSE(two.addObjectToCache("c"));
    EXPECT_EQ(two.getObjectFromCache(), engine::Value("a"));
    EXPECT_EQ(two.getObjectFromCache(), engine::Value("b"));
    EXPECT_FALSE(two.getObjectFromCache().has_value());
}

TEST(QVCache, CachesByIdAreMadeWhenAskedForAndCleanedUpOldestFirst) {
    Caches owner;
    // A lookup by id creates the missing cache at the default size and still answers with no
    // value, whereas cleaning up an unknown id leaves the owner as it was.
    EXPECT_FALSE(owner.getObjectFromCacheId("coins").has_value());
    ASSERT_TRUE(owner.hasCacheForId("coins")) << "asking made it";
    EXPECT_EQ(owner.getCacheForId("coins").size(), qv::QVCache::kDefaultSize);
    owner.cleanupCacheId("nothing here");
    EXPECT_FALSE(owner.hasCacheForId("nothing here")) << "cleaning up makes none";

    for (int i = 1; i <= 3; ++i) owner.addObjectToCacheId("coins", i);
    std::vector<double> seen;
    owner.cleanupCacheId("coins", [&](engine::Value& v) { seen.push_back(v.asNumber()); });
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(owner.getCacheForId("coins").objects().empty());

    // Replacing a cache drops its objects without a callback.
    owner.addObjectToCacheId("coins", "old");
    owner.addCacheForId("coins", 1);
    EXPECT_TRUE(owner.getCacheForId("coins").objects().empty());
    EXPECT_TRUE(owner.addObjectToCacheId("coins", "new"));
    EXPECT_FALSE(owner.addObjectToCacheId("coins", "newer"));

    owner.addObjectToCacheId("gems", "g");
    size_t cleaned = 0;
    // Two objects are left to clean: "new" in coins and "g" in gems. "old" went when its cache was
    // replaced, and "newer" found the one-place cache full.
    owner.cleanupAllCaches([&](engine::Value&) { ++cleaned; });
    EXPECT_EQ(cleaned, 2u);
}

}  // namespace
