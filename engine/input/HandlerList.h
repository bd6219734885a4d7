#pragma once
// An ordered list of handlers whose registrations are Connection handles. Callers walk a
// snapshot, so a handler may add or remove handlers (itself included) while the list is being
// called; removed entries are skipped, entries added meanwhile wait for the next call.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/runtime/Connection.h"

namespace engine::input {

template <typename Fn>
class HandlerList {
  public:
    struct Entry : ConnectionSlot {
        Fn fn;
        bool removed = false;
        std::weak_ptr<std::vector<std::shared_ptr<Entry>>> list;

        void disconnect() override {
            if (removed) return;
            removed = true;
            if (auto l = list.lock()) {
                auto it =
                    std::find_if(l->begin(), l->end(), [this](const auto& e) { return e.get() == this; });
                if (it != l->end()) {
                    auto keep = *it;  // a running call may still hold the entry in its snapshot
                    l->erase(it);
                }
            }
        }
        bool connected() const override { return !removed; }
    };
    using EntryRef = std::shared_ptr<Entry>;

    HandlerList() : entries_(std::make_shared<std::vector<EntryRef>>()) {}
    HandlerList(const HandlerList&) = delete;
    HandlerList& operator=(const HandlerList&) = delete;
    ~HandlerList() { clear(); }

    Connection add(Fn fn) {
        auto e = std::make_shared<Entry>();
        e->fn = std::move(fn);
        e->list = entries_;
        entries_->push_back(e);
        return Connection(std::weak_ptr<ConnectionSlot>(e));
    }

    std::vector<EntryRef> snapshot() const { return *entries_; }
    bool empty() const { return entries_->empty(); }
    size_t size() const { return entries_->size(); }

    void clear() {
        auto old = std::move(*entries_);
        entries_->clear();
        for (auto& e : old) e->removed = true;
    }

  private:
    std::shared_ptr<std::vector<EntryRef>> entries_;
};

}  // namespace engine::input
