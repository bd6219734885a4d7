#pragma once
// A fresh private folder under the system's temporary folder for one test, removed with everything
// in it when the object goes.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "plimmets-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace testsupport
