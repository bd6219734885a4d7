#include "engine/runtime/DeferredRelease.h"

#include <utility>
#include <vector>

namespace engine {

namespace {

// One thread runs every dispatch, so one list serves the process (and outlives any runtime).
struct Pending {
    int depth = 0;
    std::vector<std::shared_ptr<const void>> objects;
};

Pending& pending() {
    static Pending p;
    return p;
}

}  // namespace

DispatchScope::DispatchScope() {
    ++pending().depth;
}

DispatchScope::~DispatchScope() {
    Pending& p = pending();
    if (p.depth > 1) {
        --p.depth;
        return;
    }
    // Still counted as inside while the objects go: their destructors may release more, which
    // this loop then takes too.
    while (!p.objects.empty()) {
        auto batch = std::exchange(p.objects, {});
        batch.clear();
    }
    --p.depth;
}

void releaseAfterDispatch(std::shared_ptr<const void> object) {
    if (!object) return;
    Pending& p = pending();
    if (p.depth > 0) p.objects.push_back(std::move(object));
}

bool insideDispatch() {
    return pending().depth > 0;
}

size_t pendingReleases() {
    return pending().objects.size();
}

}  // namespace engine
