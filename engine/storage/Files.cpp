/*
 * Reads and replaces whole files through POSIX calls and turns failures into result values. A
 * write fills a temporary file beside the target, syncs it, renames it into place and then syncs
 * the folder; that order is what makes the replacement crash-safe. The temporary's name carries
 * the writer's pid, and the leftover cleanup parses that pid to tell dead writers from running
 * ones, so the two must agree on the name format. The functions keep no state of their own between
 * calls; what they share is on disk.
 */
#include "engine/storage/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace engine::files {

namespace {

std::string reason(int err) {
    return std::strerror(err);
}

// The prefix of every temporary file writeAtomic makes for path; the pid follows it.
std::string temporaryPrefix(const std::string& path) {
    return "." + nameOf(path) + ".tmp-";
}

// One write may take only part of the text, so the loop advances by what was accepted and retries
// when a signal interrupts. On false, errno still holds the cause for the caller.
bool writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

Result syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Result::failure("cannot open folder " + dir + " to sync it: " + reason(errno));
    int rc = ::fsync(fd);
    // Saved at once, because close may overwrite errno.
    int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; the rename itself still happened.
    if (rc != 0 && err != EINVAL && err != EROFS)
        return Result::failure("cannot sync folder " + dir + ": " + reason(err));
    return {};
}

Result writeAtomicImpl(const std::string& path, std::string_view contents) {
    std::string dir = parentOf(path);
    std::string name = nameOf(path);
    if (name.empty() || name == "." || name == "..") return Result::failure("not a file path: " + path);

    // For "/data/save.json" and pid 812 this gives "/data/.save.json.tmp-812-XXXXXX". Staying in
    // the target's folder keeps the rename within one file system, where it can be atomic.
    std::string temp = dir + "/" + temporaryPrefix(path) + std::to_string(::getpid()) + "-XXXXXX";
    // mkostemp replaces the X's in place, so it needs a writable, NUL-terminated copy; the final
    // name is then copied back into temp.
    std::vector<char> buffer(temp.begin(), temp.end());
    buffer.push_back('\0');
    int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return Result::failure("cannot create a temporary file in " + dir + ": " + reason(errno));
    temp.assign(buffer.data());

    // Every failure up to the rename leaves through here, so no temporary stays behind. The error
    // number is passed in because close and unlink may change errno.
    auto fail = [&](const std::string& what, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return Result::failure(what + ": " + reason(err));
    };
    if (!writeAll(fd, contents)) return fail("cannot write " + temp, errno);
    // The data must be on disk before the rename; otherwise a crash could leave the new name
    // pointing at incomplete contents.
    if (::fsync(fd) != 0) return fail("cannot sync " + temp, errno);
    int rc = ::close(fd);
    // Cleared even when close failed, so that fail does not close the same number twice; another
    // thread may already have been given it.
    fd = -1;
    if (rc != 0) return fail("cannot close " + temp, errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, errno);
    // A failure here comes after the rename: the new contents are already in place, but the change
    // of name may not survive a crash.
    return syncFolder(dir);
}

}  // namespace

// "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".". A trailing slash leaves nameOf
// empty, which writeAtomicImpl refuses.
std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Result writeAtomic(const std::string& path, std::string_view contents) {
    try {
        return writeAtomicImpl(path, contents);
    } catch (const std::bad_alloc&) {
        return Result::failure("out of memory writing " + path);
    }
}

Result writeAtomicIfChanged(const std::string& path, std::string_view contents) {
    // A file longer than the contents differs: no need to read it all.
    const ReadOutcome current = readFile(path, contents.size());
    // Any failed read, not just a missing file, leads to a write, whose own result then tells the
    // caller what is wrong.
    return current.ok() && current.text == contents ? Result{} : writeAtomic(path, contents);
}

ReadOutcome readFile(const std::string& path, size_t maxBytes) {
    using S = ReadOutcome::Status;
    auto outcome = [](S status, std::string error) {
        ReadOutcome r;
        r.status = status;
        r.error = std::move(error);
        return r;
    };
    struct stat st {};
    // Checked before opening, since a folder can be opened read-only and would then be reported as
    // unreadable.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return outcome(S::folder, "it is a folder");
    // Non-blocking, so that a pipe put where the file should be cannot hang us; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int err = errno;
        // A file standing where a folder of the path belongs hides no file of ours either.
        return outcome(err == ENOENT || err == ENOTDIR ? S::missing : S::unreadable, reason(err));
    }
    ReadOutcome out;
    try {
        // Asks the open descriptor rather than the path, so the checks apply to the very file
        // being read even if the path is replaced meanwhile.
        if (::fstat(fd, &st) != 0) {
            out = outcome(S::unreadable, reason(errno));
        } else if (!S_ISREG(st.st_mode)) {
            out = outcome(S::unreadable, "it is not a regular file");
        } else if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
            out = outcome(S::tooLarge, std::to_string(st.st_size) + " bytes");
        } else {
            std::string text;
            // The size is only a hint for the allocation; the loop reads until end of file,
            // whatever size was reported.
            text.reserve(static_cast<size_t>(st.st_size));
            char chunk[16384];
            for (;;) {
                ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    out = outcome(S::unreadable, reason(errno));
                    break;
                }
                if (n == 0) {
                    out.status = S::ok;
                    out.text = std::move(text);
                    break;
                }
                // A file that grows while it is read is held to the limit too.
                if (text.size() + static_cast<size_t>(n) > maxBytes) {
                    out = outcome(S::tooLarge, "more than " + std::to_string(maxBytes) + " bytes");
                    break;
                }
                text.append(chunk, static_cast<size_t>(n));
            }
        }
    } catch (const std::bad_alloc&) {
        // Caught inside the function so that the descriptor is still closed below.
        out = outcome(S::unreadable, "out of memory");
    }
    ::close(fd);
    return out;
}

std::optional<std::string> read(const std::string& path) {
    ReadOutcome r = readFile(path);
    if (!r.ok()) return std::nullopt;
    return std::move(r.text);
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> moveAside(const std::string& path) {
    try {
        for (int n = 1; n < 100000; ++n) {
            std::string target = path + ".corrupt-" + std::to_string(n);
            // The check for a free name and the rename are one step, so a file created in between
            // cannot be overwritten.
            if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
                return target;
            if (errno == EEXIST) continue;
            // Only these two errors suggest that the flag is unsupported. For others, such as a
            // missing source, trying further numbers would not help.
            if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
            // A file system without no-replace renames: a hard link refuses an existing name too.
            if (::link(path.c_str(), target.c_str()) == 0) {
                ::unlink(path.c_str());
                return target;
            }
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

size_t removeLeftoverTemporaries(const std::string& path) {
    size_t removed = 0;
    try {
        std::string dir = parentOf(path);
        std::string prefix = temporaryPrefix(path);
        DIR* d = ::opendir(dir.c_str());
        if (!d) return 0;
        std::vector<std::string> stale;
        while (dirent* e = ::readdir(d)) {
            std::string_view entry(e->d_name);
            if (entry.substr(0, prefix.size()) != prefix) continue;
            std::string rest(entry.substr(prefix.size()));
            char* end = nullptr;
            long pid = std::strtol(rest.c_str(), &end, 10);
            // From ".save.json.tmp-812-Ab12Cd" the rest is "812-Ab12Cd": digits, then a dash. Zero
            // and negative numbers are refused because kill would take them as process groups.
            if (end == rest.c_str() || *end != '-' || pid <= 0) continue;
            // Another thread of this process may be in the middle of a write.
            if (pid == ::getpid()) continue;
            // Signal 0 only tests for the process. ESRCH alone proves it gone; a permission error
            // means it runs under another user.
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
            stale.push_back(dir + "/" + std::string(entry));
        }
        ::closedir(d);
        // Unlinked after the listing is closed, so the folder is not changed while it is being
        // read.
        for (auto& s : stale)
            if (::unlink(s.c_str()) == 0) ++removed;
    } catch (const std::bad_alloc&) {
    }
    return removed;
}

Result makeFolders(const std::string& dir, unsigned mode) {
    try {
        if (dir.empty()) return Result::failure("empty folder path");
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return {};
            return Result::failure("cannot use folder " + dir + ": " + reason(ENOTDIR));
        }
        // Each missing part in turn, from the top.
        for (size_t pos = 1; pos <= dir.size(); ++pos) {
            // "/a/b" yields "/a" at 2 and "/a/b" at 4. Starting from 1 keeps a leading slash from
            // yielding an empty part.
            if (pos != dir.size() && dir[pos] != '/') continue;
            std::string part = dir.substr(0, pos);
            if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) == 0) continue;
            int err = errno;
            // An existing folder is fine, including one that another process created just now.
            if (err == EEXIST && ::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            if (err == EEXIST) err = ENOTDIR;
            return Result::failure("cannot create folder " + dir + ": " + reason(err));
        }
        return {};
    } catch (const std::bad_alloc&) {
        return Result::failure("out of memory creating " + dir);
    }
}

}  // namespace engine::files
