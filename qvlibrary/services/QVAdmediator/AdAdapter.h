#pragma once
// The interface every ad network's adapter offers the ad mediator, and what the mediator hands
// each adapter when it loads it.
//
// An adapter answers every request with exactly one event on the global dispatcher, at once or
// later: "adMediator_adResponse" for a banner, "adMediator_fullAdResponse" for a full-screen ad.
// The event carries the request's number (`request`) and the adapter's name (`network`) beside
// the fields the mediator reads, so that a late answer to an earlier request is recognised as
// such and never credited to the network that is asked now.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Value.h"
#include "engine/native/WebPopup.h"
#include "engine/net/Http.h"
#include "qvlibrary/services/QVAdmediator/AdAnswers.h"

namespace qv {

class AdMediator;

inline constexpr const char* kAdResponseEvent = "adMediator_adResponse";
inline constexpr const char* kFullAdResponseEvent = "adMediator_fullAdResponse";
// A tap on an ad opens its address this long after the pop-up let go of the touch.
inline constexpr double kAdOpenDelayMs = 10;

// One request of the mediator to an adapter.
struct AdRequest {
    uint64_t id = 0;  // unique in the run
};

// An adapter's answer. `htmlContent` is a whole page; an image ad gives `imageUrl` and `adUrl`
// instead.
struct AdResponse {
    bool available = false;
    std::optional<std::string> htmlContent{};
    std::optional<std::string> imageUrl{};
    std::optional<std::string> adUrl{};
};

// What an adapter takes from the mediator when it is loaded.
struct AdAdapterContext {
    std::weak_ptr<AdMediator> mediator{};  // the client's address is read at each request
    int platform = 0;                      // AdMediator::PLATFORM_IOS or PLATFORM_ANDROID
    std::string userAgent{};
    std::string viewportTag{};
    // This network's settings from the services settings (addresses, test ids), e.g. the table
    // "admob" of configQVAdNetworks.
    engine::Table settings{};
};

class AdAdapter : public std::enable_shared_from_this<AdAdapter> {
  public:
    virtual ~AdAdapter() = default;

    // The answer "no ad" (with an empty page).
    static AdResponse noAd() { return {.available = false, .htmlContent = ""}; }

    // Called once when the network is added.
    virtual void init(const engine::Value& networkParams) = 0;
    // Asks the network for one banner; ends in one "adMediator_adResponse".
    virtual void requestAd(const AdRequest& request) = 0;
    // Adapters with full-screen ads answer requestFullAd with one "adMediator_fullAdResponse".
    virtual bool offersFullAds() const { return false; }
    virtual void requestFullAd(const AdRequest& request) { (void)request; }
    // The address listener for this network's banner pages; empty: the mediator's own.
    virtual engine::native::AddressListener customWebPopupListener() { return {}; }

    // Set by the mediator.
    double priority = 0;  // backfillpriority
    double weight = 0;    // possibly topped up
    std::string name;
    int idx = 0;                // position in the network list, from 1
    bool failedToLoad = false;  // answered "no ad" since the last tick
    bool usesWebPopup = false;  // its last banner went to the web pop-up

  protected:
    explicit AdAdapter(AdAdapterContext context) : context_(std::move(context)) {}

    const AdAdapterContext& context() const { return context_; }
    // AdMediator.clientIPAddress as it is now; empty once the mediator is gone.
    std::string clientIPAddress() const;
    // The answers, as global events.
    void sendAdResponse(const AdRequest& request, const AdResponse& response) const;
    void sendFullAdResponse(const AdRequest& request, const AdResponse& response) const;
    // sendFullAdResponse when `full`, else sendAdResponse.
    void respond(const AdRequest& request, bool full, const AdResponse& response) const;
    // Asks this network's server at endpoint(service, key): `build` makes the request from that
    // address and `read` gets the answer and sends the event. When the service is off nothing is
    // built or sent and the answer is noAd() at once. `read` is called only while this adapter
    // lives (it may use `this`); an answer arriving after it is gone is dropped.
    void askServer(const AdRequest& request, bool full, const char* service, const char* key,
                   const std::function<engine::net::Request(const std::string& address)>& build,
                   std::function<void(const engine::net::Response&)> read);
    // The answer for an image ad read from a server: available, with its page, when both its
    // addresses are http or https.
    AdResponse imageLinkResponse(const std::optional<ads::ImageAd>& ad) const;
    // Runs fn after ms on the platform's timers, unless this adapter is gone by then.
    void later(double ms, std::function<void()> fn);
    // A tap on the ad, kAdOpenDelayMs later: opens the address outside and closes the web pop-up.
    void openAndClosePopupLater(std::string address);
    // The setting `key` of this network when its service is on (Services.h); else nothing, with
    // one WARNING line per run naming the service.
    std::optional<std::string> endpoint(const char* service, const char* key) const;

  private:
    AdAdapterContext context_;
};

using AdAdapterRef = std::shared_ptr<AdAdapter>;

// The adapter module of that name ("admediator_admob", ...), loaded; nullptr when there is no
// adapter of that name.
AdAdapterRef loadAdAdapter(const std::string& name, AdAdapterContext context);
// Adds an adapter of the application's own (or replaces one) under that name.
using AdAdapterFactory = std::function<AdAdapterRef(AdAdapterContext context)>;
void registerAdAdapter(const std::string& name, AdAdapterFactory factory);

// Opens an ad's address outside the application: only http and https (one WARNING otherwise).
bool openAdAddress(const std::string& address);

// Writes the page into the temporary folder as `file` and shows it in the web pop-up, in the frame
// given in content points (our pop-up is drawn in the content area), without background. The
// page's images and style sheets load from the web only, without asking the listener; it hears
// every other address. False (one WARNING) when the page cannot be written.
bool showLocalAdPage(const std::string& page, const char* file, double x, double y, double width,
                     double height, engine::native::AddressListener listener);

// The address is that of our own page `file` in the temporary folder.
bool isLocalAdPage(const std::string& address, const char* file);

}  // namespace qv
