#pragma once
// admediator: spreads banner requests over several ad networks.
//
// A mediation configuration (AdMediationConfig.h), fetched from an address, lists the networks
// with a weight and a fallback priority each. Every adDelay seconds a rotation tick draws a
// network in proportion to the weights (the engine's seeded generator) and asks its adapter for a
// banner; when it has none, the others are asked in priority order. A banner is either a whole
// HTML page, shown in the web pop-up at the banner's place (320 x 50), or an image with an
// address, shown in the mediator's own banner group (or wrapped in a small page with
// useWebView). Changes can slide the banner away and back. Adapters with full-screen ads fill a
// larger frame on demand, after which the banner's earlier state comes back.
//
// Answers are credited to the request that was asked: one that comes after a newer request was
// sent (or after the mediator moved on) is dropped. While the banner is hidden no request goes out
// (what an earlier request brings is kept for the next show), and showing a banner that has
// nothing to show asks for one at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/native/WebPopup.h"
#include "engine/runtime/Connection.h"
#include "engine/runtime/Timer.h"
#include "engine/runtime/Transition.h"
#include "qvlibrary/services/QVAdmediator/AdAdapter.h"
#include "qvlibrary/services/QVAdmediator/AdMediationConfig.h"

namespace qv {

// A full-screen ad's frame in content points.
struct AdFrame {
    double x = 0, y = 0, width = 320, height = 480;
};

struct FullAdParams {
    std::optional<AdFrame> frame{};  // absent: the default frame (0, 0, 320, 480)
};

struct AdMediatorParams {
    // Where the banner group goes; absent: the stage (the input router's root) at creation.
    std::shared_ptr<engine::Group> parent{};
    // The adapters' settings by network ("admob", "tapit", ...); absent: configQVAdNetworks.
    std::optional<engine::Table> networkSettings{};
};

class AdMediator : public std::enable_shared_from_this<AdMediator> {
  public:
    static constexpr int PLATFORM_IOS = 0;
    static constexpr int PLATFORM_ANDROID = 1;
    static constexpr double kBannerWidth = 320;
    static constexpr double kBannerHeight = 50;
    // The page the web pop-up shows, in the temporary folder.
    static constexpr const char* kPageFile = "webview.html";

    static std::shared_ptr<AdMediator> create(AdMediatorParams params = {});
    ~AdMediator();
    AdMediator(const AdMediator&) = delete;
    AdMediator& operator=(const AdMediator&) = delete;

    // Fetches the configuration and applies it: init, useWebView, the iPad scaling, the scale, the
    // animation and every network. callback(false) when it cannot be fetched or is no
    // configuration (one WARNING line saying why).
    void initFromUrl(const std::string& url, std::function<void(bool ok)> callback);
    void applyConfig(const AdMediationConfig& config);

    // Keeps adDelay; the banner's tap opens the current ad address; the position; the platform.
    void init(double x, double y, double adDelaySeconds);
    void addNetwork(AdNetworkEntry entry);
    // Tops the weights up to 100, makes the ranges and starts the rotation (one tick at once).
    void start();

    void show();
    void hide();
    void pause();
    void resume();
    void showFull(const FullAdParams& params = {});
    void hideFull();

    void useAnimation(double targetX, double targetY, double durationMs);
    void setScale(double xScale, double yScale);  // multiplies the group's scale
    void useWebView(bool flag);
    void setPosition(double x, double y);
    void enableAutomaticScalingOnIPAD(bool flag);  // the no-scaling flag becomes its negation

    int getPlatform() const { return platform_; }
    const std::string& getUserAgentString() const { return userAgent_; }
    std::string viewportMetaTagForPlatform() const;
    // The full-screen frame; the default one when none is set.
    AdFrame fullscreenAdViewFrame();

    // The client's address that adapters send; nothing in the library fills it.
    std::string clientIPAddress;

    // --- what the facade and tests look at
    struct Range {
        double min = 0, max = 0;
    };
    const std::vector<AdAdapterRef>& networks() const { return networks_; }
    const std::vector<Range>& ranges() const { return ranges_; }
    const std::vector<AdAdapterRef>& priorityList() const { return priority_; }
    const AdAdapterRef& currentNetwork() const { return current_; }
    bool isHidden() const { return hidden_; }
    bool isPaused() const { return paused_; }
    bool isStarted() const { return timer_ != nullptr; }
    bool isFullAdShowing() const { return fullShowing_; }
    double adDelay() const { return adDelay_; }
    double x() const { return x_; }
    double y() const { return y_; }
    const std::shared_ptr<engine::Group>& bannerGroup() const { return group_; }
    const std::shared_ptr<engine::Image>& bannerImage() const { return image_; }
    const std::string& currentImageUrl() const { return imageUrl_; }
    const std::string& currentAdUrl() const { return adUrl_; }
    const std::optional<std::string>& bannerPage() const { return bannerPage_; }
    const std::optional<std::string>& fullAdPage() const { return fullPage_; }
    // Runs one rotation tick now.
    void tick();

  private:
    explicit AdMediator(AdMediatorParams params);

    void onAdResponse(const engine::Table& event);
    void onFullAdResponse(const engine::Table& event);
    void ask(const AdAdapterRef& network);
    void fallback();
    bool hasBannerToShow() const;

    void putBannerPage(std::string page);
    void showPage(const std::string& page, const AdFrame& frame, engine::native::AddressListener listener);
    // Takes our page away; the pop-up is shared, so a page of another component is left alone.
    void cancelPopup();
    engine::native::AddressListener defaultListener();
    engine::native::AddressListener bannerListener();

    void downloadImage(const std::string& url);
    void installImage(std::shared_ptr<engine::Image> image, std::string file);
    void placeImage(std::shared_ptr<engine::Image> image, std::string file);
    void removeImage();
    void slideGroup(double x, double y, std::function<void()> done);

    AdMediatorParams params_;
    std::shared_ptr<engine::Group> group_;
    engine::Connection touch_, tap_, adEvents_, fullEvents_;

    std::vector<AdAdapterRef> networks_, fullPool_, priority_;
    std::vector<Range> ranges_;
    AdAdapterRef current_;
    uint64_t bannerRequest_ = 0;  // the request whose answer is awaited; 0: none
    uint64_t fullRequest_ = 0;

    double adDelay_ = 0;
    double x_ = 0, y_ = 0;
    bool hidden_ = true;
    bool paused_ = false;
    bool useWebView_ = false;
    bool noScalingOnIPad_ = false;
    struct {
        bool on = false;
        double x = 0, y = 0, duration = 0;
    } animation_;

    std::string imageUrl_, adUrl_;
    std::shared_ptr<engine::Image> image_;
    std::string imageFile_;                    // the current image's file in the temporary folder
    std::shared_ptr<engine::Image> incoming_;  // an image waiting for the slide to end
    std::string incomingFile_;
    uint64_t download_ = 0;  // the latest image download: older ones are dropped
    engine::TransitionRef slide_;

    std::optional<std::string> bannerPage_;
    AdAdapterRef bannerPageNetwork_;
    std::optional<std::string> fullPage_;
    bool ownsPopup_ = false;  // the pop-up shows a page of ours

    engine::TimerRef timer_;
    std::optional<AdFrame> fullFrame_;
    bool fullShowing_ = false;
    bool savedHidden_ = true, savedPaused_ = false;

    int platform_ = PLATFORM_IOS;
    std::string userAgent_;
    bool iPad_ = false;
};

// The module's mediator, made on first use over the stage (the facade's and the application's).
std::shared_ptr<AdMediator> adMediator();
// Drops the module's mediator (tests).
void resetAdMediator();
// fullscreenAdViewFrame() of the module's mediator.
AdFrame fullscreenAdViewFrame();

}  // namespace qv
