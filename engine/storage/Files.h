#pragma once
// Whole-file reads and crash-safe whole-file writes. Nothing here throws or logs: every failure
// is a result the caller reports.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

struct Result {
    bool ok = true;
    std::string error;  // why it failed, naming the path
    explicit operator bool() const { return ok; }
    static Result failure(std::string error) { return {false, std::move(error)}; }
};

// Replaces the file's contents as one step: the text goes to a temporary file in the same folder,
// which is flushed and fsynced, renamed over the file, and the folder is fsynced. A crash at any
// moment leaves either the old file or the new one, never a mix. The folder must exist.
Result writeAtomic(const std::string& path, std::string_view contents);

// writeAtomic, unless the file already holds exactly these contents: then it is left as it is
// (no new file, no rename, the same inode and time), so a save that changes nothing writes
// nothing.
Result writeAtomicIfChanged(const std::string& path, std::string_view contents);

// What reading a file found: its text, or why there is none. A store tells these apart: a missing
// file may be created, while one that exists but cannot be read must be left alone.
struct ReadOutcome {
    enum class Status {
        ok,
        missing,     // nothing there (or a folder on the way is missing)
        folder,      // a folder stands where the file belongs
        unreadable,  // it exists but cannot be read: permissions, not a regular file, an I/O error
        tooLarge,    // larger than the limit asked for; not read
    };
    Status status = Status::missing;
    std::string text;   // the whole text, when ok
    std::string error;  // why not, naming the reason (not the path)
    bool ok() const { return status == Status::ok; }
};

ReadOutcome readFile(const std::string& path, size_t maxBytes = SIZE_MAX);

// The whole text of a regular file; nothing when it is missing or cannot be read.
std::optional<std::string> read(const std::string& path);

bool exists(const std::string& path);

// Renames a broken file to "<path>.corrupt-<n>" with the first n from 1 that is free, never
// replacing an earlier one. The new path, or nothing when the file could not be moved.
std::optional<std::string> moveAside(const std::string& path);

// Removes temporary files that writeAtomic left beside path in a process that died before its
// rename (a crash or a kill). Those of processes still running are left alone. Returns how many
// were removed.
size_t removeLeftoverTemporaries(const std::string& path);

// Creates the folder and its missing parents with the given mode.
Result makeFolders(const std::string& dir, unsigned mode = 0700);

// The folder part of a path ("." when it has none) and the last part.
std::string parentOf(const std::string& path);
std::string nameOf(const std::string& path);

}  // namespace engine::files
