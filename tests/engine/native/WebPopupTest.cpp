// The web pop-up drawn in the game: real pages from real files rendered on the headless backend,
// links tapped through the router reaching the address listener, and only web addresses and the
// caller's own page loading.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "NativeTestSupport.h"
#include "engine/core/Log.h"
#include "engine/display/Shapes.h"
#include "engine/native/InGameWebPopup.h"
#include "engine/native/RecordingWebPopup.h"
#include "engine/native/WebAddress.h"
#include "engine/storage/Files.h"
#include "tests/engine/native/ZeroPng.h"

using namespace engine;
using native::WebPopupRequest;
using nativetest::near;
using nativetest::repeat;
using nativetest::Screen;

namespace {

// The stream is a temporary, closed at the end of the statement, so the file is complete before a
// page is shown from it. Binary mode and the string's own length keep line ends and NUL bytes as
// they are.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A resource loader that serves "https://files.test/NAME" from a folder, answering when the test
// says so (as the network would, some frames later). An address in `redirects` answers with a
// redirect to another, followed when the request allows it, as the HTTP client does.
struct LocalFetch {
    std::string folder;
    std::vector<std::string> asked;
    std::map<std::string, std::string> redirects;
    std::deque<std::pair<native::FetchRequest, native::FetchDone>> pending;

    // The function returned holds a pointer to this loader, which must therefore outlive the
    // pop-ups using it. A request is noted and queued, and nothing is answered here, so a test can
    // look at the pop-up while it is still loading.
    native::Fetch fetch() {
        return [this](const native::FetchRequest& request, native::FetchDone done) {
            asked.push_back(request.url);
            pending.emplace_back(request, std::move(done));
        };
    }
    // Answers every request made so far.
    void answerAll() {
        // An answer may cause new requests, such as the images of a page just loaded. Each entry
        // is moved out and popped before its callback runs, so the callback can append to the
        // queue, and the loop goes on to answer those requests in the same call.
        while (!pending.empty()) {
            auto [request, done] = std::move(pending.front());
            pending.pop_front();
            std::string url = request.url;
            // Each target is looked up again, so redirects can be chained: A to B, then B to C.
            // There is no limit on the number of hops, so the map must not contain a cycle.
            for (auto it = redirects.find(url); it != redirects.end(); it = redirects.find(url)) {
                // A request without this callback follows its redirects unasked.
                if (request.allowRedirect && !request.allowRedirect(it->second)) {
                    done({.ok = false,
                          .errorCode = native::kWebErrorUnsupportedAddress,
                          .errorMessage = "Refused"});
                    // The break leaves just the inner loop. The emptied address tells the code
                    // after it that this request has had its answer, so that it does not get a
                    // second one.
                    url.clear();
                    break;
                }
                url = it->second;
            }
            if (url.empty()) continue;
            std::string name = url.substr(url.rfind('/') + 1);
            auto bytes = files::read(folder + "/" + name);
            if (bytes)
                done({.ok = true, .bytes = *bytes, .url = url});
            else
                done({.ok = false,
                      .errorCode = native::kWebErrorBadServerResponse,
                      .errorMessage = "Not found"});
        }
    }
};

// Blocks of fixed heights, so that the test knows where everything lies: the title 0-40, the red
// box 40-110, the image 120-160, then link rows of 40 from 170.
const char* kPage = R"HTML(<html><head><title>More Games</title>
<style>body { margin: 0; font-family: Helvetica, Arial, sans-serif; background: #ffffff; }
h1 { font-size: 22px; color: #202040; margin: 0; height: 40px; line-height: 40px; padding-left: 10px; }
.box { height: 60px; width: 120px; background-color: #e03020; margin: 0 10px 10px 10px; border-radius: 8px; }
.picture { height: 50px; }
.picture img { display: block; margin-left: 10px; }
a.row { display: block; height: 40px; line-height: 40px; padding-left: 10px; }</style></head>
<body><h1>Plimmets Games</h1><div class="box"></div>
<div class="picture"><img src="green.png"></div>
<a class="row" href="https://files.test/second.html">Second page</a>
<a class="row" href="javascript:alert(document.cookie)">Script</a>
<a class="row" href="file:///etc/passwd">A file</a>
<a class="row" href="plimmets-close://now">Close</a>
<p style="margin: 10px">Some text that runs long enough to need a second line in a frame of this width.</p>
</body></html>)HTML";

// Gives each test a folder of real files, a headless screen, a loader that answers on demand and a
// pop-up over them. Tests steer the listener through the two answer functions and read what it was
// told from the two lists; those needing something else pass their own listener to the pop-up.
class WebPopupPage : public ::testing::Test {
  protected:
    // Runs once the members exist. The loader's fetch function was handed to the pop-up earlier,
    // but the folder is read when a request is answered, so setting it here is early enough. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        ASSERT_TRUE(testimages::writePng(dir.file("green.png"), 40, 40, 0xff20c040));
        writeText(dir.file("webview.html"), kPage);
        writeText(dir.file("second.html"),
                  "<html><body style='margin:0;background:#2040e0'>two</body></html>");
        loader.folder = dir.path();
    }

    // The default frame takes the full width and leaves the top 44 points to the game: 44 + 436 =
    // 480, the bottom of the stage. A page's y is therefore a stage y less 44.
    void show(double x = 0, double y = 44, double w = 320, double h = 436) {
        popup->show({.x = x,
                     .y = y,
                     .width = w,
                     .height = h,
                     .url = "webview.html?1700000000",
                     .baseFolder = dir.path(),
                     .listener = [this](const WebPopupRequest& r) {
                         // Style sheets and images are kept apart from page requests, so that the
                         // counts of page requests in the tests do not depend on what a page
                         // embeds. The request is stored before it is answered, so an answer
                         // function already finds it in the list.
                         if (r.load != native::WebLoad::page) {
                             resources.push_back(r);
                             return answerResource(r);
                         }
                         heard.push_back(r);
                         return answer(r);
                     }});
    }
    // The nth link row of the page, in content points of the frame shown by show().
    static Point row(int n) { return {40, 44 + 190 + 40.0 * n}; }

    // The order of these members matters: the pop-up is built from the screen's layer and the
    // loader's fetch function, so both come before it, and it is destroyed before them.
    testimages::TempDir dir;
    Screen screen;
    LocalFetch loader;
    std::unique_ptr<native::InGameWebPopup> popup =
        native::InGameWebPopup::create({.layer = screen.layer, .fetch = loader.fetch()});
    std::vector<WebPopupRequest> heard, resources;
    std::function<bool(const WebPopupRequest&)> answer = [](const WebPopupRequest&) { return true; };
    // A copy of the default answer: a test that assigns a new page answer still lets style sheets
    // and images through.
    std::function<bool(const WebPopupRequest&)> answerResource = answer;
};

}  // namespace

TEST_F(WebPopupPage, ALocalPageDrawsItsTextBoxesAndImagesInTheFrame) {
    // A yellow rectangle over the whole 320 x 480 stage stands for the game, so each place the
    // pop-up leaves undrawn can be recognised by its colour.
    screen.stage().insert(
        Rect::create({.x = 160, .y = 240, .width = 320, .height = 480, .fill = {250, 200, 0, 255}}));
    show();
    ASSERT_EQ(heard.size(), 1u);
    // The listener hears an absolute file address with links resolved and the query kept, not the
    // relative address passed to show().
    EXPECT_EQ(heard[0].url, native::fileAddressOf(std::filesystem::weakly_canonical(dir.path()).string() +
                                                  "/webview.html") +
                                "?1700000000");
    ASSERT_NE(popup->view()->page(), nullptr);
    EXPECT_EQ(popup->view()->page()->title(), "More Games");
    auto f = screen.frame();
    EXPECT_TRUE(near(Screen::at(f, 160, 20), 250, 200, 0));       // above the frame: the game
    EXPECT_TRUE(near(Screen::at(f, 300, 100), 255, 255, 255));    // the page's background
    EXPECT_TRUE(near(Screen::at(f, 70, 44 + 75), 224, 48, 32));   // the red box
    EXPECT_TRUE(near(Screen::at(f, 30, 44 + 140), 32, 192, 64));  // the image
    int ink = 0;                                                  // the title's letters, dark on white
    // The window has two pixels to a point, so half-point steps visit each pixel once: 380 x 48 =
    // 18240 samples. The letters have a red value of 32 and the page 255, so below 96 lies mostly
    // letter.
    for (double x = 10; x < 200; x += 0.5)
        for (double y = 44 + 8; y < 44 + 32; y += 0.5) ink += testimages::red(Screen::at(f, x, y)) < 96;
    EXPECT_GT(ink, 400);

    // Without a background the game shows through where the page draws nothing.
    writeText(dir.file("banner.html"),
              "<html><body style='margin:0'><div class='b' style='height:20px;"
              "width:20px;background:#e03020'></div></body></html>");
    // The frame is now 430 to 480. The 20-point box lies in its top left corner, so the first
    // point checked below is inside the box and the second is in the frame but beside it.
    popup->show({.x = 0,
                 .y = 430,
                 .width = 320,
                 .height = 50,
                 .url = "banner.html",
                 .baseFolder = dir.path(),
                 .hasBackground = false});
    f = screen.frame();
    EXPECT_TRUE(near(Screen::at(f, 10, 440), 224, 48, 32));
    EXPECT_TRUE(near(Screen::at(f, 160, 460), 250, 200, 0));
    EXPECT_TRUE(near(Screen::at(f, 300, 100), 250, 200, 0));  // the earlier page went
}

TEST_F(WebPopupPage, ATappedLinkReachesTheListenerAndAnAllowedWebAddressLoads) {
    show();
    // Row 0 is tapped at stage y 234, which is page y 190, the middle of the row from 170 to 210.
    Screen::tap(row(0).x, row(0).y);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].url, "https://files.test/second.html");
    // Only the player's touch is a touch: the first page is not.
    EXPECT_FALSE(heard[0].touched);
    EXPECT_TRUE(heard[1].touched);
    // The local page and its image came from the folder without the loader; the link's target is
    // the first thing it is asked for.
    EXPECT_EQ(loader.asked, std::vector<std::string>{"https://files.test/second.html"});
    EXPECT_TRUE(popup->view()->isLoading());
    loader.answerAll();
    EXPECT_FALSE(popup->view()->isLoading());
    EXPECT_EQ(popup->view()->page()->address(), "https://files.test/second.html");
    // The blue of second.html, 0x2040e0, fills the frame once the answer is in.
    EXPECT_TRUE(near(Screen::at(screen.frame(), 160, 300), 32, 64, 224));
}

TEST_F(WebPopupPage, AddressesOtherThanTheWebAndTheOwnPageNeverLoadWhateverTheListenerSays) {
    struct Case {
        int row;
        const char* url;
        bool allow;
        bool refusedWithError;  // the pop-up refuses it after the listener let it through
    };
    // For the first two rows the listener agrees and the pop-up itself must refuse; for the third
    // the listener declines.
    const Case cases[] = {
        {1, "javascript:alert(document.cookie)", true, true},
        {2, "file:///etc/passwd", true, true},
        {3, "plimmets-close://now", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        heard.clear();
        // The first call is the local page, which has to load or there would be no link to tap.
        // Reports of errors are let through as well, and what remains, the tapped address, gets
        // the answer of the case.
        answer = [&](const WebPopupRequest& r) { return heard.size() == 1 || r.errorCode || c.allow; };
        show();
        // Begun after show(), so that it holds what the tap logs and nothing of the page's own
        // loading.
        log::Capture capture;
        Screen::tap(row(c.row).x, row(c.row).y);
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(heard[1].url, c.url);
        EXPECT_FALSE(heard[1].errorCode);
        // A refusal by the pop-up is a second call about the link, this time with an error code:
        // page, link, error. When the listener declines, it already knows, and no error follows.
        if (c.refusedWithError) {
            ASSERT_EQ(heard.size(), 3u);
            EXPECT_EQ(heard[2].errorCode, native::kWebErrorUnsupportedAddress);
            EXPECT_EQ(capture.count("WARNING : WebPopup : load - refused"), 1u);
            EXPECT_FALSE(capture.contains("cookie"));  // the address itself stays out of the log
        } else {
            EXPECT_EQ(heard.size(), 2u);
        }
        // A refused link leaves the page that was showing in place.
        EXPECT_EQ(popup->view()->page()->title(), "More Games");
    }
    EXPECT_TRUE(loader.asked.empty());
}

TEST_F(WebPopupPage, AListenerMayCancelThePopupWhileItRuns) {
    screen.stage().insert(
        Rect::create({.x = 160, .y = 240, .width = 320, .height = 480, .fill = {250, 200, 0, 255}}));
    // Here the pop-up is cancelled from inside its own callback, so its code must cope with having
    // ended by the time the listener returns.
    answer = [&](const WebPopupRequest& r) {
        if (r.errorCode || r.url.rfind("plimmets-close:", 0) == 0) {
            popup->cancel();  // as the More Games page closes on its close link and on any error
            return false;
        }
        return true;
    };
    show();
    Screen::tap(row(3).x, row(3).y);
    EXPECT_FALSE(popup->isShowing());
    EXPECT_TRUE(near(Screen::at(screen.frame(), 160, 300), 250, 200, 0));

    // The same from the loader's side: the address is accepted, the file does not exist, and the
    // error report cancels the pop-up while the loader's answer is still being handled.
    popup->show({.url = "https://files.test/missing.html", .listener = answer});
    loader.answerAll();
    EXPECT_FALSE(popup->isShowing());
}

TEST_F(WebPopupPage, RemoteImagesComeThroughTheLoaderAndAnswersAfterTheEndAreDropped) {
    writeText(dir.file("remote.html"),
              "<html><body style='margin:0'><img style='display:block' src='https://files.test/green.png'>"
              "</body></html>");
    popup->show({.url = "remote.html", .baseFolder = dir.path()});
    // The image is requested during show() itself. Until the answer comes, the page is drawn with
    // its plain background where the image will be.
    EXPECT_EQ(loader.asked, std::vector<std::string>{"https://files.test/green.png"});
    EXPECT_TRUE(near(Screen::at(screen.frame(), 20, 20), 255, 255, 255));
    loader.answerAll();
    EXPECT_TRUE(near(Screen::at(screen.frame(), 20, 20), 32, 192, 64));

    popup->show({.url = "remote.html", .baseFolder = dir.path()});
    // Cancelling between show() and the answers means that an answer still queued finds no page to
    // go to. It must neither crash nor bring the pop-up back.
    popup->cancel();
    loader.answerAll();  // nobody is left to hear it
    EXPECT_FALSE(popup->isShowing());
}

TEST_F(WebPopupPage, PagesThatCannotLoadReachTheListenerAsErrors) {
    struct Case {
        const char* url;
        bool withLoader;
        std::optional<int> error;
    };
    // The kind of error tells which check refused. "../outside.html" is not written anywhere, yet
    // the error is that of an unsupported address and not of a missing file: the folder check
    // comes before the disk is read. "gone.html" passes that check and is then not found.
    const Case cases[] = {
        {"https://files.test/missing.html", true, native::kWebErrorBadServerResponse},
        {"https://files.test/webview.html", false, native::kWebErrorNotConnected},
        {"gone.html", true, native::kWebErrorFileNotFound},
        {"../outside.html", true, native::kWebErrorUnsupportedAddress},
        {"file:///etc/hosts", true, native::kWebErrorUnsupportedAddress},
        {"deep.html", true, native::kWebErrorBadServerResponse},  // would exhaust the stack when laid out
    };
    std::string deep;
    // 50000 tags of 5 bytes make 250000 bytes, still under the 256 KiB allowed for a page, so it
    // is not the size that gets this page refused.
    for (int i = 0; i < 50000; ++i) deep += "<div>";
    writeText(dir.file("deep.html"), deep);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A pop-up for each case, since the loader is fixed at creation and one case has to run
        // without any.
        auto p = native::InGameWebPopup::create(
            {.layer = screen.layer, .fetch = c.withLoader ? loader.fetch() : nullptr});
        std::vector<WebPopupRequest> requests;
        p->show({.url = c.url, .baseFolder = dir.path(), .listener = [&](const WebPopupRequest& r) {
                     requests.push_back(r);
                     return true;
                 }});
        loader.answerAll();
        // The listener is called twice: for the address, without an error, and then for the
        // failure, with a code and a message.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_FALSE(requests[0].errorCode);
        EXPECT_EQ(requests[1].errorCode, c.error);
        EXPECT_FALSE(requests[1].errorMessage.empty());
        EXPECT_EQ(p->view()->page(), nullptr);
    }
    // A first address the listener refuses is not even asked for.
    loader.asked.clear();
    answer = [](const WebPopupRequest&) { return false; };
    popup->show({.url = "https://files.test/webview.html", .listener = answer});
    EXPECT_TRUE(loader.asked.empty());
    EXPECT_EQ(popup->view()->page(), nullptr);
}

TEST_F(WebPopupPage, ADragScrollsALongPageWithoutFollowingTheLinkItStartedOn) {
    std::string rows;
    // 30 rows of 100 points make a page 3000 points high in a frame of 436.
    for (int i = 0; i < 30; ++i)
        rows += "<a style='display:block;height:100px' href='https://files.test/row" + std::to_string(i) +
                "'>row</a>";
    writeText(dir.file("long.html"), "<html><body style='margin:0'>" + rows + "</body></html>");
    popup->show({.x = 0,
                 .y = 44,
                 .width = 320,
                 .height = 436,
                 .url = "long.html",
                 .baseFolder = dir.path(),
                 .listener = [&](const WebPopupRequest& r) {
                     heard.push_back(r);
                     return true;
                 }});
    using Phase = input::TouchPhase;
    // The finger goes from 400 to 100 in steps of 20, so the page scrolls by exactly 300. It went
    // down on a link, but after such a drag its release is no tap, and the listener has still
    // heard just the page itself.
    testsupport::touch(Phase::began, 20, 400);
    for (double y = 380; y >= 100; y -= 20) testsupport::touch(Phase::moved, 20, y);
    testsupport::touch(Phase::ended, 20, 100);
    EXPECT_DOUBLE_EQ(popup->view()->scrollY(), 300);
    EXPECT_EQ(heard.size(), 1u);
    // A position far past the end is held at the content's height less the frame's: 3000 - 436 =
    // 2564.
    popup->view()->scrollTo(0, 1e9);
    EXPECT_DOUBLE_EQ(popup->view()->scrollY(), 3000 - 436);
    // Stage y 470 is 426 within the frame; with the scroll of 2564 that is page y 2990, inside row
    // 29, which spans 2900 to 3000. The tap has to take the scroll position into account to find
    // it.
    Screen::tap(20, 470);  // the last row, at the bottom of the frame
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].url, "https://files.test/row29");
}

TEST_F(WebPopupPage, PagesTooDeepOrTooLargeForAFrameAreRefusedWithAWarning) {
    // Each form once hid the elements after it from the depth guard; the deepest crashed the
    // layout. The last two take too long to lay out in a frame.
    const std::string pages[] = {
        "<!-->" + repeat("<div>", 1000),
        "<!--->" + repeat("<div>", 1000),
        "<svg><script/>" + repeat("<div>", 1000),
        "<svg><title>" + repeat("<div>", 1000),
        "<!-->" + repeat("<div>", 100000),
        "<svg><title>" + repeat("<b>", 100000),
        "<html><body style='margin:0'>" + repeat("<div>ad</div>", 10000) + "</body></html>",
        "<p>" + repeat("Long text ", 3000) + "</p>",
        repeat("<table><tr><td>", 9) + "x",
        repeat("<div style='display:table-row'>", 20) + "x",
    };
    // Depth is not what refuses all of these. Nine nested tables make 9 x 4 + 2 = 38 levels
    // (table, tbody, tr and td each time, plus html and body), far below the 256 allowed. Eight
    // such tables are accepted in the next test, so the pair marks where that limit lies.
    for (const std::string& page : pages) {
        SCOPED_TRACE(page.substr(0, 20));
        writeText(dir.file("hostile.html"), page);
        std::vector<WebPopupRequest> requests;
        log::Capture capture;
        popup->show(
            {.url = "hostile.html", .baseFolder = dir.path(), .listener = [&](const WebPopupRequest& r) {
                 requests.push_back(r);
                 return true;
             }});
        // A frame is drawn before anything is checked, so that a page wrongly let through would
        // also be drawn here.
        screen.frame();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].errorCode, native::kWebErrorBadServerResponse);
        EXPECT_EQ(popup->view()->page(), nullptr);
        // One warning for one refused page; repeated or missing warnings both fail.
        EXPECT_EQ(capture.count("WARNING : WebPopup : load - a page "), 1u);
    }
}

TEST_F(WebPopupPage, TheDeepestPagesAllowedLayOutAndDrawWithinTheStack) {
    // Nested a little under the limits, in the forms the layout walks deepest (it adds a row and
    // a table around every lone cell) or slowest (tables inside tables).
    const std::string pages[] = {
        repeat("<div>", 250) + "x",
        repeat("<div style='display:table-cell'><div>", 8) + repeat("<div>", 230) + "x",
        repeat("<table><tr><td>", 8) + "x",
        repeat("<div style='display:inline-table'>", 4) + repeat("<div style='display:table-row'>", 4) + "x",
        repeat("<span style='display:inline-block'>", 250) + "x",
        repeat("<div style='float:left'>", 250) + "x",
        repeat("<ul><li>", 125) + "x",
        repeat("<b style='position:relative'>", 250) + "x",
    };
    // The single-element forms come to 250 levels plus html and body, 252 of the 256 allowed; the
    // lists reach the same with 125 pairs. Raising the page limits means raising these numbers
    // too, or the test no longer covers the deepest pages.
    for (const std::string& page : pages) {
        SCOPED_TRACE(page.substr(0, 40));
        writeText(dir.file("deep.html"), page);
        popup->show({.url = "deep.html", .baseFolder = dir.path()});
        // Checked before the frame: a page that was refused would draw without trouble and make
        // the test pass for nothing.
        ASSERT_NE(popup->view()->page(), nullptr);
        screen.frame();
        EXPECT_GT(popup->view()->page()->contentHeight(), 0);
    }
}

TEST_F(WebPopupPage, AnUnchangedPageShownAgainIsNotLaidOutAgain) {
    writeText(dir.file("banner.html"), "<body style='margin:0'><a href='#here'>here</a></body>");
    // Returns the address of the page object, so equal results mean that the same laid-out page
    // was used again.
    auto showBanner = [&](const std::string& query) {
        popup->show({.x = 0,
                     .y = 430,
                     .width = 320,
                     .height = 50,
                     .url = "banner.html?" + query,
                     .baseFolder = dir.path(),
                     .listener = [&](const WebPopupRequest& r) {
                         heard.push_back(r);
                         return true;
                     }});
        screen.frame();
        return popup->view()->page();
    };
    const native::HtmlPage* first = showBanner("1");
    ASSERT_NE(first, nullptr);
    // The same page at the next rotation (another query): the page laid out before, now at its
    // new address.
    EXPECT_EQ(showBanner("2"), first);
    // The link is "#here", which resolves against the page's present address. The query in what
    // the listener hears therefore shows which address the reused page goes by: 2, not the 1 it
    // was first laid out with.
    heard.clear();
    Screen::tap(10, 440);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(native::splitAddress(heard[0].url).query, "2");
    // Another page is laid out anew; the first is still kept.
    writeText(dir.file("other.html"), "<body>other</body>");
    popup->show({.url = "other.html", .baseFolder = dir.path()});
    EXPECT_NE(popup->view()->page(), first);
    // Coming back after another page was shown still finds the first one.
    EXPECT_EQ(showBanner("3"), first);
    // The path stays the same but the file differs, so the page kept for it must not be used
    // again.
    writeText(dir.file("banner.html"), "<body>changed</body>");
    EXPECT_NE(showBanner("4"), first);
}

TEST_F(WebPopupPage, ImagesAndStyleSheetsGoToTheListenerAndLoadOnlyWhenItAgrees) {
    writeText(dir.file("red.css"), "body { background: #e03020 }");
    const std::string styled =
        "<html><head><link rel='stylesheet' href='red.css'></head><body style='margin:0'>"
        "<img style='display:block' src='green.png'><img src='https://files.test/green.png'></body></html>";
    for (bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        resources.clear();
        loader.asked.clear();
        // Replaced in each round; the listener below lets the page itself load and leaves its
        // style sheet and images to this function.
        answerResource = [&](const WebPopupRequest&) { return agree; };
        // Another page each time: a page shown again keeps what its listener let it load.
        writeText(dir.file("styled.html"), std::string("<!-- ") + (agree ? "yes" : "no") + " -->" + styled);
        popup->show(
            {.url = "styled.html", .baseFolder = dir.path(), .listener = [&](const WebPopupRequest& r) {
                 if (r.load != native::WebLoad::page) resources.push_back(r);
                 return r.load == native::WebLoad::page || answerResource(r);
             }});
        // Answered before drawing, so that in the round that agrees the image from the network has
        // arrived as well.
        loader.answerAll();
        std::vector<std::pair<native::WebLoad, std::string>> asked;
        // Just the file name is kept, without the temporary folder. The local and the remote image
        // therefore look alike, and green.png is expected twice.
        for (const auto& r : resources) asked.emplace_back(r.load, r.url.substr(r.url.rfind('/') + 1));
        ASSERT_EQ(asked, (std::vector<std::pair<native::WebLoad, std::string>>{
                             {native::WebLoad::styleSheet, "red.css"},
                             {native::WebLoad::image, "green.png"},
                             {native::WebLoad::image, "green.png"}}));
        EXPECT_FALSE(resources[0].touched);
        // The style sheet and the first image are read from the folder, so at most the remote
        // image reaches the loader.
        EXPECT_EQ(loader.asked.size(), agree ? 1u : 0u);
        auto f = screen.frame();
        // Each colour must be there when the listener agreed and absent when it did not; the page
        // itself is shown in both rounds.
        EXPECT_EQ(near(Screen::at(f, 20, 20), 32, 192, 64), agree);    // the local image
        EXPECT_EQ(near(Screen::at(f, 300, 300), 224, 48, 32), agree);  // the style sheet
        EXPECT_FALSE(popup->view()->page() == nullptr);
    }
}

TEST_F(WebPopupPage, RedirectsOfAPageAskTheListenerAndThePageResolvesAgainstWhereItLanded) {
    writeText(dir.file("landed.html"), "<body style='margin:0'><a href='next.html'>next</a></body>");
    // The first redirect changes both host and folder, so a link resolved against the old address
    // would be noticed. The second leads from the web to a local file.
    loader.redirects["https://files.test/start.html"] = "https://other.test/dir/landed.html";
    loader.redirects["https://files.test/local.html"] = "file:///etc/passwd";
    answer = [](const WebPopupRequest& r) { return r.errorCode || r.url.find("/dir/") == std::string::npos; };
    struct Case {
        const char* url;
        bool allowed;
        const char* landed;
    };
    // An empty landing address means that no page may result. In the last case the listener would
    // agree, so the refusal has to come from the pop-up.
    const Case cases[] = {
        {"https://files.test/start.html", false, ""},
        {"https://files.test/start.html", true, "https://other.test/dir/landed.html"},
        {"https://files.test/local.html", true, ""},  // not even asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        heard.clear();
        // Objects to redirects alone, and only in the case that forbids them; first addresses and
        // error reports pass.
        answer = [&](const WebPopupRequest& r) { return !r.redirect || c.allowed; };
        popup->show({.url = c.url, .listener = [&](const WebPopupRequest& r) {
                         heard.push_back(r);
                         return answer(r);
                     }});
        log::Capture capture;
        loader.answerAll();
        if (*c.landed) {
            ASSERT_EQ(heard.size(), 2u);
            EXPECT_TRUE(heard[1].redirect);
            EXPECT_EQ(heard[1].url, c.landed);
            ASSERT_NE(popup->view()->page(), nullptr);
            EXPECT_EQ(popup->view()->page()->address(), c.landed);
            // The page starts at the top of the frame, so this hits its link, and "next.html" must
            // resolve in /dir/ on other.test. The request it causes stays queued until the next
            // case answers it; by then the pop-up shows another address, and the count of calls
            // there would reveal a late answer being heard.
            Screen::tap(10, 10);
            EXPECT_EQ(heard.back().url, "https://other.test/dir/next.html");
        } else {
            EXPECT_EQ(popup->view()->page(), nullptr);
            EXPECT_EQ(heard.back().errorCode, native::kWebErrorUnsupportedAddress);
            // Three calls when the listener refuses: the address, the redirect, the error. Two
            // when the pop-up refuses the file address: it does not consult the listener about the
            // redirect and reports just the error.
            EXPECT_EQ(heard.size(), c.allowed ? 2u : 3u);
            if (c.allowed) {
                EXPECT_EQ(capture.count("WARNING : WebPopup : load - refused a \"file:\" address"), 1u);
            }
        }
    }
}

TEST_F(WebPopupPage, APageFromTheNetworkLoadsNothingFromTheDisk) {
    // Both files exist in the pop-up's own folder, from which a local page could load them. What
    // keeps them out is that this page came from the network.
    const std::string folder = native::fileAddressOf(std::filesystem::weakly_canonical(dir.path()).string());
    writeText(dir.file("red.css"), "body { background: #e03020 }");
    writeText(dir.file("remote.html"), "<html><head><link rel='stylesheet' href='" + folder +
                                           "/red.css'></head><body style='margin:0'>"
                                           "<img style='display:block' src='" +
                                           folder + "/green.png'></body></html>");
    // Shown from the pop-up's own folder, as an ad page's link would be.
    popup->show({.url = "https://files.test/remote.html",
                 .baseFolder = dir.path(),
                 .listener = [&](const WebPopupRequest& r) {
                     heard.push_back(r);
                     return true;
                 }});
    loader.answerAll();
    ASSERT_NE(popup->view()->page(), nullptr);
    auto f = screen.frame();
    // White at both points: neither the green image nor the red of the style sheet was applied.
    EXPECT_TRUE(near(Screen::at(f, 20, 20), 255, 255, 255));
    EXPECT_TRUE(near(Screen::at(f, 300, 300), 255, 255, 255));
    // This listener stores requests of every kind, so the single entry also rules out questions
    // about the image and the style sheet.
    EXPECT_EQ(heard.size(), 1u);  // nothing more was even asked for
}

TEST_F(WebPopupPage, ANulInAPageCutsNothingAfterIt) {
    // The NUL is joined on as a string of length one, because inside a literal it would end the
    // text there and the test file itself would be cut short.
    writeText(dir.file("nul.html"),
              "<body style='margin:0'><div style='height:100px;background:#e03020'>Bad" +
                  std::string(1, '\0') +
                  "name</div><div style='height:100px;background:#2040e0'></div></body>");
    popup->show({.url = "nul.html", .baseFolder = dir.path()});
    auto f = screen.frame();
    // Both points lie to the right of the text. The first block covers 0 to 100 and the second 100
    // to 200, so the blue shows that the markup after the NUL was still read.
    EXPECT_TRUE(near(Screen::at(f, 300, 50), 224, 48, 32));
    EXPECT_TRUE(near(Screen::at(f, 300, 150), 32, 64, 224));
}

TEST_F(WebPopupPage, ImagesAreSizedByTheirHeaderBeforeDecodingAndAPageKeepsToItsPixelBudget) {
    testimages::writeBytes(dir.file("huge.png"), zeropng::png(8192, 8192, 0));
    writeText(dir.file("huge.html"), "<body><img src='huge.png'></body>");
    log::Capture capture;
    auto start = std::chrono::steady_clock::now();
    popup->show({.url = "huge.html", .baseFolder = dir.path()});
    screen.frame();
    // Decoding it would inflate 64 MiB; its header takes no time.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 150);
    EXPECT_TRUE(capture.contains("WARNING : WebPopup : image - an image of 8192 x 8192 pixels is not shown"));

    // Three images of 5.5 MiB each, decoded: the third would pass the page's budget.
    for (const char* name : {"a.png", "b.png", "c.png"})
        testimages::writeBytes(dir.file(name), zeropng::png(1200, 1200));
    // The images are displayed at 100 x 100, but the budget counts decoded pixels: 1200 x 1200 x 4
    // bytes is about 5.5 MiB, two take 11 and a third would make 16.5, over the 16 allowed.
    writeText(dir.file("three.html"),
              "<body style='margin:0;background:#ffffff'><img style='display:block;width:100px;height:100px' "
              "src='a.png'>"
              "<img style='display:block;width:100px;height:100px' src='b.png'>"
              "<img style='display:block;width:100px;height:100px' src='c.png'></body>");
    log::Capture budget;
    popup->show({.url = "three.html", .baseFolder = dir.path(), .hasBackground = true});
    auto f = screen.frame();
    EXPECT_TRUE(budget.contains("WARNING : WebPopup : image - the page's images need more than 16 MiB"));
    // One warning in all: the first two images fit, and the third is reported once.
    EXPECT_EQ(budget.count("WARNING : WebPopup : image"), 1u);
    // The second image, from 100 to 200, is drawn in black. Where the third would be, its place is
    // kept and the page's white background shows.
    EXPECT_TRUE(near(Screen::at(f, 50, 150), 0, 0, 0));
    EXPECT_TRUE(near(Screen::at(f, 50, 250), 255, 255, 255));
}

TEST_F(WebPopupPage, TextSizesAreKeptWithinReason) {
    // Mixes sizes that are far too large, negative ones and lengths whose pixel value overflows an
    // int. They all have to be brought into range before text is laid out with them.
    writeText(dir.file("huge.html"),
              "<body style='margin:0'><p style='font-size:100000px;margin:0'>Huge</p>"
              "<p style='font-size:-5px'>Small</p><p style='font-size:1e9px'>x</p>"
              // Lengths in points, centimetres and inches that no int of pixels holds.
              "<p style='font-size:100000000cm'>cm</p><p style='font-size:3000000000pt'>pt</p>"
              "<p style='font-size:-3000000000in'>in</p></body>");
    popup->show({.url = "huge.html", .baseFolder = dir.path()});
    screen.frame();
    ASSERT_NE(popup->view()->page(), nullptr);
    // At most about a screen's height a line.
    EXPECT_LT(popup->view()->page()->contentHeight(), 3 * 600);
    // The lower bound shows that the oversized text was reduced and not dropped: what is left is
    // still taller than 600 points.
    EXPECT_GT(popup->view()->page()->contentHeight(), 600);
    popup->cancel();
}
