#pragma once
// Analytics: started once with the application's key, then told named events with parameters.
//
// The desktop's analytics (FileAnalytics) keeps every event as a line of JSON in a file in the
// documents folder and, when an analytics address is configured, sends them there in batches;
// tests install a RecordingAnalytics.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace engine::services {

class Analytics {
  public:
    virtual ~Analytics() = default;
    virtual void init(const std::string& key) = 0;
    // Parameters are texts, numbers and booleans (nested tables too), as JSON holds them.
    virtual void logEvent(const std::string& name, const Table& parameters = Table()) = 0;
    // Events are on their way to a server now (the loop lets them leave before it sleeps or ends).
    virtual bool sending() const { return false; }
};

// Remembers the key and every event, in order.
class RecordingAnalytics : public Analytics {
  public:
    struct Event {
        std::string name;
        Table parameters;
    };
    void init(const std::string& key) override { keys_.push_back(key); }
    void logEvent(const std::string& name, const Table& parameters = Table()) override {
        events_.push_back({name, parameters});
    }

    // Every key it was started with (more than one is a caller's mistake a test can see).
    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<Event>& events() const { return events_; }
    std::vector<std::string> names() const;
    void clear() { keys_.clear(), events_.clear(); }

  private:
    std::vector<std::string> keys_;
    std::vector<Event> events_;
};

// The process's analytics: a RecordingAnalytics until another is installed. setAnalytics returns
// the one it replaces; nullptr puts a fresh recording one back.
Analytics& analytics();
std::unique_ptr<Analytics> setAnalytics(std::unique_ptr<Analytics> analytics);

}  // namespace engine::services
