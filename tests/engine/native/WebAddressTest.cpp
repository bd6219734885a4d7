// Addresses: relative references resolved as browsers do, local pages as file addresses, the
// folder check that keeps a page's files inside its folder (links and dot segments included), and
// what may leave the game through the address opener.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/native/UrlOpener.h"
#include "engine/native/WebAddress.h"
#include "tests/engine/display/TestImages.h"

using namespace engine;
using namespace engine::native;

TEST(WebAddress, ReferencesResolveAgainstThePageAsBrowsersResolveThem) {
    struct Case {
        const char* base;
        const char* reference;
        const char* expected;
    };
    // A relative path replaces what follows the base's last slash, so from /a/b/c the climb starts
    // in /a/b/, and surplus ".." segments stop at the root: "../../../../x" gives /x. An empty
    // reference keeps the base's query, "?q=2" replaces it. A reference with its own scheme
    // ignores the base; its scheme is lower-cased, the rest stays as written.
    const Case cases[] = {
        {"https://games.test/list/index.html?from=plimmets", "game.html",
         "https://games.test/list/game.html"},
        {"https://games.test/list/index.html", "/more?y=1#top", "https://games.test/more?y=1#top"},
        {"https://games.test/list/", "//cdn.test/i.png", "https://cdn.test/i.png"},
        {"https://games.test", "a.png", "https://games.test/a.png"},
        {"https://games.test/a/b/c", "../../../../x", "https://games.test/x"},
        {"https://games.test/a/b/c", "./d/../e", "https://games.test/a/b/e"},
        {"https://games.test/a/b/c?q=1", "", "https://games.test/a/b/c?q=1"},
        {"https://games.test/a/b/c", "?q=2", "https://games.test/a/b/c?q=2"},
        {"https://games.test/a/b/c", "#f", "https://games.test/a/b/c#f"},
        {"https://games.test/a/", "HTTP://Other.test/Y", "http://Other.test/Y"},
        {"https://games.test/a/", "javascript:alert(1)", "javascript:alert(1)"},
        {"file:///tmp/ads/webview.html?123", "img/x.png", "file:///tmp/ads/img/x.png"},
        {"file:///tmp/ads/webview.html", "../../etc/passwd", "file:///etc/passwd"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveAddress(c.base, c.reference), c.expected) << c.reference;
    // The user part and the port are dropped and the host is lower-cased, so hosts can be compared
    // as plain strings.
    EXPECT_EQ(hostOf("https://user@Games.Test:8443/x"), "games.test");
    // The fragment goes together with the query.
    EXPECT_EQ(withoutQuery("https://g.test/p?token=secret#x"), "https://g.test/p");
}

TEST(WebAddress, LocalPagesStayInsideTheirFolder) {
    testimages::TempDir dir, other;
    // The temporary path may itself run through links. Resolving them first leaves the path under
    // test as the one thing that can decide each check.
    std::string folder = std::filesystem::weakly_canonical(dir.path()).string();
    std::string page = folder + "/ad page.html";
    testimages::writeBytes(page, "<html></html>");
    // A round trip: the space is escaped in the address and decoded again, and the query is not
    // taken for part of the file name.
    EXPECT_EQ(filePathOf(fileAddressOf(page) + "?170"), page);
    EXPECT_EQ(fileAddressOf(page).find(' '), std::string::npos);
    // No path comes from a file address that names a host, from one whose %00 would decode to a
    // NUL, or from another scheme.
    EXPECT_FALSE(filePathOf("file://elsewhere.test/etc/passwd"));
    EXPECT_FALSE(filePathOf("file:///tmp/a%00b"));
    EXPECT_FALSE(filePathOf("https://g.test/x"));

    EXPECT_TRUE(isInsideFolder(page, folder));
    // Dot segments are resolved before comparing, even through "sub", which does not exist, and a
    // trailing slash on the folder makes no difference.
    EXPECT_TRUE(isInsideFolder(folder + "/sub/../image.png", folder + "/"));
    EXPECT_FALSE(isInsideFolder(folder + "/../escape.html", folder));
    EXPECT_FALSE(isInsideFolder(folder, folder));
    // The sibling's path begins with the same characters as the folder's, so a bare prefix
    // comparison would let it in; the match has to end at a path separator.
    EXPECT_FALSE(isInsideFolder(folder + "-sibling/x.html", folder));
    // A link inside the folder that points out of it does not count as inside.
    std::filesystem::create_directory_symlink(other.path(), folder + "/link");
    EXPECT_FALSE(isInsideFolder(folder + "/link/x.html", folder));
}

TEST(UrlOpener, OnlyWebAndMailAddressesLeaveTheGame) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://games.test/?from=plimmets", true},
        {"HTTP://games.test/", true},
        {"mailto:support@games.test", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(document.cookie)", false},
        {"JavaScript:void(0)", false},
        {"data:text/html,<b>x</b>", false},
        {"itms-apps://itunes.test/app/id1", false},
        {"https://", false},
        {"mailto:", false},
        {"https://games.test/a b", false},
        {"https://games.test/\n", false},
        {"games.test/page", false},
        {"", false},
    };
    RecordingUrlOpener opener;
    for (const Case& c : cases) {
        // A capture for each case, so that the count of refusals starts from zero.
        log::Capture capture;
        EXPECT_EQ(opener.openURL(c.url), c.opens) << c.url;
        EXPECT_EQ(capture.count("WARNING : native : openURL - refused"), c.opens ? 0u : 1u) << c.url;
        EXPECT_FALSE(capture.contains("cookie"));
    }
    // The opener gets the accepted addresses in order and as written, capital scheme included.
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{"https://games.test/?from=plimmets",
                                                         "HTTP://games.test/", "mailto:support@games.test"}));
}

TEST(UrlOpener, HeadlessRunsSayWhatTheyWereAskedToOpenWithoutTheQuery) {
    // The free openURL goes through the installed opener, which outlives this test. The previous
    // one is kept and put back at the end, so that later tests do not record into this one.
    auto previous = setUrlOpener(std::make_unique<RecordingUrlOpener>(true));
    log::Capture capture;
    EXPECT_TRUE(openURL("https://games.test/page?token=abc"));
    EXPECT_TRUE(capture.contains("openURL : https://games.test/page (recorded, not opened)"));
    EXPECT_FALSE(capture.contains("token"));
    setUrlOpener(std::move(previous));
}
