#pragma once
// An ordered list of listeners that may change while it is being called: a call walks a snapshot,
// skips entries removed meanwhile (and entries whose owner died, which it also drops), and does
// not call entries added during that call. Oldest registration first.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/runtime/Connection.h"
#include "engine/runtime/DeferredRelease.h"
#include "engine/runtime/WeakOwner.h"

namespace engine {

template <typename Fn>
class ListenerList {
  public:
    ListenerList() : state_(std::make_shared<State>()) {}
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;
    ~ListenerList() {
        for (auto& e : state_->entries) e->removed = true;
    }

    Connection add(Fn fn, WeakOwner owner = {}) {
        auto entry = std::make_shared<Entry>();
        entry->fn = std::move(fn);
        entry->owner = std::move(owner);
        entry->list = state_;
        state_->entries.push_back(entry);
        return Connection(std::weak_ptr<ConnectionSlot>(entry));
    }

    // Calls every listener with args; returns how many were called.
    template <typename... Args>
    size_t call(Args&&... args) {
        if (state_->entries.empty()) return 0;
        DispatchScope scope;
        std::vector<std::shared_ptr<Entry>> snapshot = state_->entries;
        size_t called = 0;
        for (auto& e : snapshot) {
            if (e->removed) continue;
            if (!e->owner.alive()) {
                e->disconnect();
                continue;
            }
            ++called;
            e->fn(args...);
        }
        return called;
    }

    size_t size() const { return state_->entries.size(); }
    bool empty() const { return state_->entries.empty(); }
    void clear() {
        auto entries = std::move(state_->entries);
        state_->entries.clear();
        for (auto& e : entries) e->removed = true;
    }

  private:
    struct State;
    struct Entry : ConnectionSlot {
        Fn fn;
        WeakOwner owner;
        bool removed = false;
        std::weak_ptr<State> list;

        void disconnect() override {
            if (removed) return;
            removed = true;
            if (auto s = list.lock()) {
                auto& v = s->entries;
                auto it = std::find_if(v.begin(), v.end(), [this](const auto& p) { return p.get() == this; });
                // Erasing drops the list's reference only: a running call still holds the entry in
                // its snapshot, so a listener may remove itself.
                if (it != v.end()) {
                    auto keep = *it;
                    v.erase(it);
                }
            }
        }
        bool connected() const override { return !removed; }
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };

    std::shared_ptr<State> state_;
};

}  // namespace engine
