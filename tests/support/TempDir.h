#pragma once
// A fresh private folder for one test, made with mkdtemp under the system's temporary folder and
// removed with everything in it when the object goes. Never a fixed name: CI runs several copies of
// the suite on one machine, and each run of each test gets a folder of its own.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace testsupport {

class TempDir {
  public:
    // `prefix` only helps a reader of /tmp see whose folder it is.
    explicit TempDir(std::string_view prefix = "plimmets-test") {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // False when no folder could be made; a test asserts this first.
    explicit operator bool() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }
    // Leaves the folder in place (what a failing test wrote there, for a look) and returns it.
    std::filesystem::path keep() { return std::exchange(path_, {}); }

  private:
    std::filesystem::path path_;
};

}  // namespace testsupport
