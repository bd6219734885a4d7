#pragma once
// Alerts for tests: nothing is drawn; every alert asked for is kept, in order, and the test
// answers the one in front with answer() or dismiss(). The queue works as the drawn one does.

#include <deque>
#include <vector>

#include "engine/native/Alert.h"

namespace engine::native {

class RecordingAlerts : public Alerts {
  public:
    struct Shown {
        AlertId id = 0;
        AlertParams params;
    };

    AlertId show(AlertParams params) override;
    void cancel(AlertId id) override;
    AlertId current() const override { return queue_.empty() ? 0 : queue_.front().id; }

    // Every alert asked for, answered or not, in the order asked.
    const std::vector<Shown>& shown() const { return shown_; }
    // The alert in front; nullptr when none waits.
    const AlertParams* front() const { return queue_.empty() ? nullptr : &queue_.front().params; }
    size_t waiting() const { return queue_.size(); }
    // Answers the alert in front with that button (from 0); false when none waits or the index
    // is not one of its buttons.
    bool answer(size_t button);
    // Takes the alert in front away without a choice.
    bool dismiss();

  private:
    void finish(AlertAnswer answer);

    AlertId next_ = 1;
    std::vector<Shown> shown_;
    std::deque<Shown> queue_;
};

}  // namespace engine::native
