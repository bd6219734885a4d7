// The library's folders and which may use which: the core uses none of the others, the UI pieces
// and the scrolling views use the core, the online services use the core and the UI pieces. Read
// from the includes of every source, so that a module that reaches across is found at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kLibrary = fs::path(PLIMMETS_SOURCE_DIR) / "qvlibrary";

const std::map<std::string, std::set<std::string>>& mayUse() {
    static const std::map<std::string, std::set<std::string>> rules = {
        {"core", {"core"}},
        {"ui", {"core", "ui"}},
        {"views", {"core", "views"}},
        {"services", {"core", "ui", "services"}},
        {"QVTemplates", {"core", "ui", "views", "services", "QVTemplates"}},
    };
    return rules;
}

}  // namespace

TEST(QVLibraryLayout, OnlyTheFoldersStandDirectlyInTheLibrary) {
    for (const auto& entry : fs::directory_iterator(kLibrary)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory())
            EXPECT_TRUE(mayUse().contains(name)) << "a folder the rules do not know: " << name;
        else
            EXPECT_EQ(name, "CMakeLists.txt") << "a module outside the folders: " << name;
    }
}

TEST(QVLibraryLayout, DependenciesPointOneWay) {
    const std::regex include(R"(^\s*#\s*include\s*"qvlibrary/([^/"]+)/)");
    std::vector<std::string> across;
    size_t read = 0;
    for (const auto& [folder, allowed] : mayUse()) {
        if (!fs::is_directory(kLibrary / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(kLibrary / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++read;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                if (std::regex_search(line, m, include) && !allowed.contains(m[1].str()))
                    across.push_back(fs::relative(entry.path(), kLibrary).string() + ":" +
                                     std::to_string(number) + " uses " + m[1].str());
            }
        }
    }
    EXPECT_GT(read, 100u) << "the library's sources were not found under " << kLibrary;
    EXPECT_TRUE(across.empty()) << ::testing::PrintToString(across);
}
