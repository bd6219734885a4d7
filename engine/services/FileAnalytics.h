#pragma once
// The desktop's analytics. Every event becomes one line of JSON appended to a file in the
// documents folder, {"name": ..., "parameters": {...}, "time": seconds since the epoch}, written
// as it happens, so nothing is lost when the game stops. The key never goes into the file.
//
// With an analytics address and a poster (the HTTP client's POST), events also go there in
// batches once the service is started: a JSON body {"key": ..., "events": [...]} whenever
// batchSize events wait, every flushInterval, and when the application is suspended or exits.
// One batch travels at a time; a batch that fails waits for the next interval, ahead of newer
// events (the first failure of a run says so in one WARNING line), and at most maxWaiting events
// wait (the oldest go first; the file still has them). At suspend and exit every waiting event
// goes, batch after batch; the application's loop gives them a moment to leave (sending()).
//
// What the server confirmed is recorded beside the file (its name followed by ".sent": the file's
// identity and the length of its confirmed beginning, written atomically after every confirmed
// batch), so that the next start sends what an earlier run logged but never had confirmed (the
// newest maxWaiting of them, at most maxRecoverBytes of the file), and nothing confirmed twice.
// A file the record does not describe (an older version's, or one of a run that sent nothing)
// counts as confirmed.
// The address must be https (plain http only to this machine, for tests), as the key travels
// with every batch.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/runtime/Connection.h"
#include "engine/runtime/Timer.h"
#include "engine/services/Analytics.h"

namespace engine::services {

// Sends the body with POST to the address; calls done once, on the event thread, with whether
// the server took it (a 2xx answer).
using AnalyticsPoster = std::function<void(const std::string& address, const std::string& jsonBody,
                                           std::function<void(bool)> done)>;

class FileAnalytics : public Analytics {
  public:
    struct Params {
        std::string folder{};  // "": the documents folder
        std::string fileName = "analytics.jsonl";
        std::string address{};  // "": events stay in the file
        AnalyticsPoster poster{};
        size_t batchSize = 20;
        double flushIntervalMs = 30000;
        size_t maxWaiting = 1000;
        // A file that would grow past this is renamed to the name followed by ".1" (replacing an
        // older one) and a new one begun.
        uint64_t maxFileBytes = uint64_t(4) << 20;
        uint64_t maxRecoverBytes = uint64_t(1) << 20;
    };
    static std::unique_ptr<FileAnalytics> create(const Params& params);
    ~FileAnalytics() override;

    void init(const std::string& key) override;
    void logEvent(const std::string& name, const Table& parameters = Table()) override;

    // Sends the events waiting now, when the service is started, sends anywhere and no batch is
    // on its way.
    void flush();

    const std::string& path() const { return path_; }
    size_t waiting() const { return waiting_.size(); }
    bool sends() const { return sends_; }
    bool sending() const override { return sending_; }

  private:
    // An encoded event not yet confirmed, and where its line ends in the file (inode 0: it is not
    // in the file).
    struct Waiting {
        uint64_t number;
        std::string line;
        uint64_t inode = 0;
        uint64_t end = 0;
    };
    struct Place {
        uint64_t inode = 0;
        uint64_t end = 0;
    };

    explicit FileAnalytics(const Params& params);
    Place append(const std::string& line);
    void flushFromTimer();
    void recover();
    void record(uint64_t inode, uint64_t offset);
    void push(Waiting waiting);

    Params params_;
    std::string path_;
    std::string key_;
    bool started_ = false;
    bool sends_ = false;          // an address and a poster that may be used
    bool checkedEnding_ = false;  // a line cut short by a crash was closed
    bool warnedWrite_ = false;
    bool warnedDropped_ = false;
    bool warnedSend_ = false;  // a batch failed once: said once a run
    bool sending_ = false;
    bool holdUntilTimer_ = false;  // the last batch failed
    bool urgent_ = false;          // everything waiting goes, not only full batches
    std::deque<Waiting> waiting_;
    uint64_t nextNumber_ = 1;
    std::string sentPath_;        // the record of what the server confirmed
    uint64_t recordedInode_ = 0;  // the file the record describes
    bool warnedRecord_ = false;
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
    TimerRef timer_;  // owned by lifetime_, like the listener
    Connection lifecycle_;
};

}  // namespace engine::services
