#include "engine/services/FileAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "engine/core/Clock.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/native/WebAddress.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace engine::services {

namespace {

// Exact text comparison, without name lookup; the IPv6 form carries the brackets it has in an
// address.
bool isLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// Writes all of the text; false on an error.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop goes on from what was accepted. An
        // interrupted call is repeated, and a result of 0 counts as an error so that the loop
        // cannot spin.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The record of what the server confirmed: the file's inode and the length of its confirmed
// beginning. The inode as text: a number in JSON may not hold all of its 64 bits.
std::string recordText(uint64_t inode, uint64_t offset) {
    return *json::encode(Table{{"inode", std::to_string(inode)}, {"offset", double(offset)}}).text;
}

}  // namespace

std::unique_ptr<FileAnalytics> FileAnalytics::create(const Params& params) {
    return std::unique_ptr<FileAnalytics>(new FileAnalytics(params));
}

FileAnalytics::FileAnalytics(const Params& params) : params_(params) {
    std::string folder = params_.folder.empty() ? paths().documents() : params_.folder;
    path_ = folder + "/" + params_.fileName;
    if (!params_.address.empty() && params_.poster) {
        std::string scheme = native::schemeOf(params_.address), host = native::hostOf(params_.address);
        sends_ = !host.empty() && (scheme == "https" || (scheme == "http" && isLoopback(host)));
        if (!sends_)
            log::warning(
                "WARNING : Analytics : init - the analytics address must be an https address: events stay in "
                "the "
                "file");
    }
    sentPath_ = path_ + ".sent";
    if (sends_) recover();
    std::weak_ptr<char> alive = lifetime_;
    if (sends_ && params_.flushIntervalMs > 0)
        timer_ = runtime().timers().performWithDelay(
            params_.flushIntervalMs,
            [this, alive](const TimerEvent&) {
                if (!alive.expired()) flushFromTimer();
            },
            0, WeakOwner(lifetime_));
    lifecycle_ = runtime().addEventListener(
        "system",
        [this, alive](const Table& e) {
            std::string type = e.text("type");
            if (alive.expired() || (type != "applicationSuspend" && type != "applicationExit")) return;
            urgent_ = true;  // the application may sleep or end: all of it goes now
            flush();
        },
        WeakOwner(lifetime_));
}

// The timer and the listener are owned by lifetime_: they go with it.
FileAnalytics::~FileAnalytics() = default;

void FileAnalytics::init(const std::string& key) {
    if (started_) return;
    started_ = true;
    key_ = key;
    if (key.empty() && sends_) {
        log::warning("WARNING : Analytics : init - no key: events stay in the file");
        sends_ = false;
    }
    if (urgent_ || waiting_.size() >= params_.batchSize) flush();
}

void FileAnalytics::logEvent(const std::string& name, const Table& parameters) {
    if (name.empty()) {
        log::warning("WARNING : Analytics : logEvent - an event without a name is not logged");
        return;
    }
    Table event{{"name", name}, {"parameters", parameters}, {"time", double(wallClock().nowSeconds())}};
    auto encoded = json::encode(event);
    if (!encoded.text) {
        log::warning("WARNING : Analytics : logEvent - parameters of \"" + name + "\" are not JSON (" +
                     encoded.error + "): logged without them");
        event.set("parameters", Table());
        encoded = json::encode(event);
        if (!encoded.text) return;
    }
    const Place place = append(*encoded.text + "\n");
    if (!sends_) return;
    push({nextNumber_++, std::move(*encoded.text), place.inode, place.end});
    if (waiting_.size() >= params_.batchSize && !holdUntilTimer_) flush();
}

void FileAnalytics::push(Waiting waiting) {
    waiting_.push_back(std::move(waiting));
    while (waiting_.size() > params_.maxWaiting) {
        waiting_.pop_front();
        if (!warnedDropped_)
            log::warning(
                "WARNING : Analytics : logEvent - too many events wait to be sent: the oldest are kept "
                "only in the file");
        warnedDropped_ = true;
    }
}

FileAnalytics::Place FileAnalytics::append(const std::string& line) {
    auto fail = [this](const std::string& why) {
        if (!warnedWrite_)
            log::warning("WARNING : Analytics : logEvent - cannot write \"" + path_ + "\": " + why);
        warnedWrite_ = true;
        return Place{};
    };
    if (!checkedEnding_)
        if (auto made = files::makeFolders(files::parentOf(path_)); !made) return fail(made.error);
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && uint64_t(st.st_size) + line.size() > params_.maxFileBytes &&
        st.st_size > 0) {
        std::string older = path_ + ".1";
        if (::rename(path_.c_str(), older.c_str()) != 0) return fail(std::strerror(errno));
    }
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    std::string text = line;
    if (!checkedEnding_) {
        // A line that a crash left unfinished is closed, so that every later line reads on its own.
        checkedEnding_ = true;
        off_t size = ::lseek(fd, 0, SEEK_END);
        char last = '\n';
        if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n') text.insert(0, "\n");
    }
    // A new file (the first, or one begun when the old was moved aside): the record follows it
    // before its first line, so that a crash leaves that line to be sent at the next start.
    if (sends_ && ::fstat(fd, &st) == 0 && uint64_t(st.st_ino) != recordedInode_)
        record(uint64_t(st.st_ino), uint64_t(st.st_size));
    bool ok = writeAll(fd, text);
    int saved = errno;
    Place place;
    if (ok && ::fstat(fd, &st) == 0) place = {uint64_t(st.st_ino), uint64_t(st.st_size)};
    ::close(fd);
    if (!ok) return fail(std::strerror(saved));
    return place;
}

void FileAnalytics::record(uint64_t inode, uint64_t offset) {
    recordedInode_ = inode;
    if (auto written = files::writeAtomic(sentPath_, recordText(inode, offset)); !written && !warnedRecord_) {
        warnedRecord_ = true;
        log::warning("WARNING : Analytics : record - " + written.error +
                     ": confirmed events may be sent again at the next start");
    }
}

void FileAnalytics::recover() {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return;  // no file yet: the first line records it
    const uint64_t inode = uint64_t(st.st_ino), size = uint64_t(st.st_size);
    uint64_t from = size;
    const auto kept = files::read(sentPath_);
    if (kept) {
        auto decoded = json::decode(*kept);
        if (decoded.value && decoded.value->isTable() &&
            decoded.value->asTable().text("inode") == std::to_string(inode))
            from = uint64_t(std::clamp(decoded.value->asTable().number("offset", 0), 0.0, double(size)));
    }
    // A record that says so already is left as it is: a start with nothing new writes nothing.
    if (kept && *kept == recordText(inode, from))
        recordedInode_ = inode;
    else
        record(inode, from);
    if (from >= size) return;
    const uint64_t start = size - from > params_.maxRecoverBytes ? size - params_.maxRecoverBytes : from;
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string tail(size - start, '\0');
    ssize_t n = ::pread(fd, tail.data(), tail.size(), off_t(start));
    ::close(fd);
    tail.resize(n > 0 ? size_t(n) : 0);
    size_t at = 0;
    if (start > from)  // begun inside a line: that one is older than what is kept
        at = tail.find('\n') == std::string::npos ? tail.size() : tail.find('\n') + 1;
    // Whole lines only: one that a crash cut short is no event.
    for (size_t end; (end = tail.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = tail.substr(at, end - at);
        auto decoded = json::decode(line);
        if (!decoded.value || !decoded.value->isTable() || decoded.value->asTable().text("name").empty())
            continue;
        push({nextNumber_++, std::move(line), inode, start + end + 1});
    }
    urgent_ = !waiting_.empty();
}

void FileAnalytics::flushFromTimer() {
    holdUntilTimer_ = false;
    flush();
}

void FileAnalytics::flush() {
    if (!started_ || !sends_ || sending_ || waiting_.empty()) return;
    size_t count = std::min(waiting_.size(), std::max<size_t>(1, params_.batchSize));
    std::string body = "{\"key\":" + *json::encode(Value(key_)).text + ",\"events\":[";
    for (size_t i = 0; i < count; ++i) body += (i ? "," : "") + waiting_[i].line;
    body += "]}";
    uint64_t last = waiting_[count - 1].number;
    sending_ = true;
    std::weak_ptr<char> alive = lifetime_;
    params_.poster(params_.address, body, [this, alive, last](bool delivered) {
        if (alive.expired()) return;
        sending_ = false;
        if (!delivered) {
            holdUntilTimer_ = true;  // tried again at the next interval
            if (!warnedSend_)
                log::warning("WARNING : Analytics : flush - events could not be sent to " +
                             native::hostOf(params_.address) + ": they wait for the next try");
            warnedSend_ = true;
            return;
        }
        std::optional<Place> confirmed;
        while (!waiting_.empty() && waiting_.front().number <= last) {
            confirmed = Place{waiting_.front().inode, waiting_.front().end};
            waiting_.pop_front();
        }
        // Only the file the record follows: lines of a file since moved aside are not in it.
        if (confirmed && confirmed->inode != 0 && confirmed->inode == recordedInode_)
            record(confirmed->inode, confirmed->end);
        if (waiting_.empty()) urgent_ = false;
        if (waiting_.size() >= params_.batchSize || (urgent_ && !waiting_.empty())) flush();
    });
}

}  // namespace engine::services
