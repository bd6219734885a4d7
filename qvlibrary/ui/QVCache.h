#pragma once
// QVCache: named, bounded, first-in-first-out pools of objects, so that objects taken off a
// stage can be kept for reuse. A cache never holds more than its size; an owner keeps its caches
// in a Caches member, by id.
//
//   QVCache::Caches<engine::DisplayObjectRef> pools;  // a member of the owner
//   pools.addCacheForId("coins", 20);
//   if (!pools.addObjectToCacheId("coins", coin)) coin.reset();  // full: the caller lets go
//   auto reused = pools.getObjectFromCacheId("coins");           // the oldest, or nothing

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace qv::QVCache {

inline constexpr size_t kDefaultSize = 10;

template <typename T = engine::Value>
class Cache {
  public:
    explicit Cache(size_t size = kDefaultSize) : size_(size) {}

    size_t size() const { return size_; }  // the capacity
    const std::deque<T>& objects() const { return objects_; }

    // False (keeping nothing) when the cache already holds `size` objects.
    bool addObjectToCache(T object) {
        if (objects_.size() >= size_) return false;
        objects_.push_back(std::move(object));
        return true;
    }
    // Takes the oldest object out; nothing when the cache is empty.
    std::optional<T> getObjectFromCache() {
        if (objects_.empty()) return std::nullopt;
        T oldest = std::move(objects_.front());
        objects_.pop_front();
        return oldest;
    }
    // Calls the callback with each object, oldest first, then empties the cache.
    void cleanupCache(const std::function<void(T&)>& callback = {}) {
        auto objects = std::move(objects_);
        objects_.clear();
        if (callback)
            for (auto& object : objects) callback(object);
    }

  private:
    size_t size_;
    std::deque<T> objects_;
};

template <typename T = engine::Value>
class Caches {
  public:
    // A new empty cache under id, replacing any there (its objects are dropped without callback).
    Cache<T>& addCacheForId(const std::string& id, size_t size = kDefaultSize) {
        return caches_.insert_or_assign(id, Cache<T>(size)).first->second;
    }
    // The cache under id, made with the default size when there is none.
    Cache<T>& getCacheForId(const std::string& id) {
        auto it = caches_.find(id);
        return it != caches_.end() ? it->second : addCacheForId(id);
    }
    bool addObjectToCacheId(const std::string& id, T object) {
        return getCacheForId(id).addObjectToCache(std::move(object));
    }
    std::optional<T> getObjectFromCacheId(const std::string& id) {
        return getCacheForId(id).getObjectFromCache();
    }
    // Cleans up the cache under id, if there is one; makes none.
    void cleanupCacheId(const std::string& id, const std::function<void(T&)>& callback = {}) {
        if (auto it = caches_.find(id); it != caches_.end()) it->second.cleanupCache(callback);
    }
    void cleanupAllCaches(const std::function<void(T&)>& callback = {}) {
        for (auto& [id, cache] : caches_) cache.cleanupCache(callback);
    }

    const std::map<std::string, Cache<T>>& caches() const { return caches_; }
    bool hasCacheForId(const std::string& id) const { return caches_.count(id) > 0; }

  private:
    std::map<std::string, Cache<T>> caches_;
};

}  // namespace qv::QVCache
