/*
 * Holds what the ad network adapters share: answers become global events, questions to a server
 * are tied to the adapter's life, and pages reach the web pop-up by way of a file in the temporary
 * folder. A server request runs from endpoint through askServer to the adapter's own reader, which
 * sends the event. One table of factories serves both loadAdAdapter and registerAdAdapter. Delayed
 * work holds the adapter weakly, so an adapter must be owned by a shared_ptr before it asks a
 * server or starts a timer.
 */
#include "qvlibrary/services/QVAdmediator/AdAdapter.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/native/UrlOpener.h"
#include "engine/native/WebAddress.h"
#include "engine/net/Services.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/services/QVAdmediator/AdPage.h"
#include "qvlibrary/services/QVAdmediator/admediator.h"
#include "qvlibrary/services/QVAdmediator/admediator_admob.h"
#include "qvlibrary/services/QVAdmediator/admediator_herewead.h"
#include "qvlibrary/services/QVAdmediator/admediator_houseads.h"
#include "qvlibrary/services/QVAdmediator/admediator_inmobi.h"
#include "qvlibrary/services/QVAdmediator/admediator_inneractive.h"
#include "qvlibrary/services/QVAdmediator/admediator_tapit.h"

namespace qv {

namespace {

// The optional fields are set only when the answer has them, so an empty page differs from none:
// noAd() gives an empty htmlContent, an answer without a page gives no such key. The request id
// travels as a double, which is exact up to 2^53.
engine::Table eventOf(const char* name, const AdRequest& request, const std::string& network,
                      const AdResponse& response) {
    engine::Table e{{"name", name},
                    {"available", response.available},
                    {"request", static_cast<double>(request.id)},
                    {"network", network}};
    if (response.htmlContent) e.set("htmlContent", *response.htmlContent);
    if (response.imageUrl) e.set("imageUrl", *response.imageUrl);
    if (response.adUrl) e.set("adUrl", *response.adUrl);
    return e;
}

// Resolves links and dot segments, also when the end of the path does not exist yet. On an error
// the path is used as given, so a comparison still has something to work with.
std::string canonical(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

}  // namespace

std::string AdAdapter::clientIPAddress() const {
    auto mediator = context_.mediator.lock();
    return mediator ? mediator->clientIPAddress : std::string();
}

void AdAdapter::sendAdResponse(const AdRequest& request, const AdResponse& response) const {
    engine::runtime().dispatchEvent(eventOf(kAdResponseEvent, request, name, response));
}

void AdAdapter::sendFullAdResponse(const AdRequest& request, const AdResponse& response) const {
    engine::runtime().dispatchEvent(eventOf(kFullAdResponseEvent, request, name, response));
}

void AdAdapter::respond(const AdRequest& request, bool full, const AdResponse& response) const {
    if (full)
        sendFullAdResponse(request, response);
    else
        sendAdResponse(request, response);
}

void AdAdapter::askServer(const AdRequest& request, bool full, const char* service, const char* key,
                          const std::function<engine::net::Request(const std::string& address)>& build,
                          std::function<void(const engine::net::Response&)> read) {
    auto address = endpoint(service, key);
    if (!address) {
        respond(request, full, noAd());
        return;
    }
    // A weak reference, so that a pending answer does not keep a removed adapter alive. It is
    // empty for an adapter that no shared_ptr owns, and the answer would then be dropped.
    std::weak_ptr<AdAdapter> weak = weak_from_this();
    engine::net::http().send(
        build(*address),
        [weak, read = std::move(read)](const engine::net::Response& r) {
            // Keeps the adapter alive while it reads the answer.
            auto self = weak.lock();
            if (self) read(r);
        },
        weak);
}

// One unusable address is enough for noAd(): an image at an https address with a click address of
// another scheme gives no ad, because the page needs both.
AdResponse AdAdapter::imageLinkResponse(const std::optional<ads::ImageAd>& ad) const {
    if (!ad || !ads::isWebAddress(ad->image) || !ads::isWebAddress(ad->click)) return noAd();
    return {.available = true, .htmlContent = ads::imageLinkPage(context_.viewportTag, ad->click, ad->image)};
}

// fn is moved into the callback, so it outlives this call. The weak reference handed over last
// ties the timer to the adapter, which fn may therefore use.
void AdAdapter::later(double ms, std::function<void()> fn) {
    engine::timer::performWithDelay(
        ms, [fn = std::move(fn)](const engine::TimerEvent&) { fn(); }, 1, weak_from_this());
}

// The callback owns the address, since the caller's string may be gone when the timer fires. The
// pop-up is closed even when openAdAddress refuses the address.
void AdAdapter::openAndClosePopupLater(std::string address) {
    later(kAdOpenDelayMs, [address = std::move(address)] {
        openAdAddress(address);
        engine::native::webPopup().cancel();
    });
}

std::optional<std::string> AdAdapter::endpoint(const char* service, const char* key) const {
    return engine::net::serviceAddress(service, context_.settings.text(key));
}

bool showLocalAdPage(const std::string& page, const char* file, double x, double y, double width,
                     double height, engine::native::AddressListener listener) {
    std::string path = engine::paths().pathForFile(file, engine::Folder::Temporary);
    // The file is written before the pop-up is touched, so a failed write leaves whatever is
    // showing as it was and the caller gets false.
    if (auto written = engine::files::writeAtomic(path, page); !written) {
        engine::log::warning(std::string("WARNING : AdMediator : showPage - ") + written.error);
        return false;
    }
    // The url is relative to baseFolder, which must be the same temporary folder the page was
    // written to. The time after the "?" makes the address change between showings, so a web view
    // does not take a later page under the same file name for one it has cached.
    engine::native::webPopup().show(
        {.x = x,
         .y = y,
         .width = width,
         .height = height,
         .url = std::string(file) + "?" + std::to_string(engine::wallClock().nowSeconds()),
         // Absolute, also when the folder was given relative to the working one.
         .baseFolder = std::filesystem::absolute(engine::paths().temporary()).string(),
         .hasBackground = false,
         .listener = engine::native::withWebResources(std::move(listener))});
    return true;
}

namespace {

// Built at the first call and kept for the rest of the run. There is no lock, so loading and
// registering belong on one thread.
std::map<std::string, AdAdapterFactory, std::less<>>& adapterModules() {
    static std::map<std::string, AdAdapterFactory, std::less<>> modules = {
        {"admediator_admob",
         [](AdAdapterContext c) -> AdAdapterRef { return AdmobAdapter::create(std::move(c)); }},
        {"admediator_herewead",
         [](AdAdapterContext c) -> AdAdapterRef { return HereweadAdapter::create(std::move(c)); }},
        {"admediator_houseads",
         [](AdAdapterContext c) -> AdAdapterRef { return HouseAdsAdapter::create(std::move(c)); }},
        {"admediator_inmobi",
         [](AdAdapterContext c) -> AdAdapterRef { return InmobiAdapter::create(std::move(c)); }},
        {"admediator_inneractive",
         [](AdAdapterContext c) -> AdAdapterRef { return InneractiveAdapter::create(std::move(c)); }},
        {"admediator_tapit",
         [](AdAdapterContext c) -> AdAdapterRef { return TapitAdapter::create(std::move(c)); }},
    };
    return modules;
}

}  // namespace

// An unknown name and a name registered with an empty factory both give nullptr. The second test
// is needed because calling an empty std::function throws.
AdAdapterRef loadAdAdapter(const std::string& name, AdAdapterContext context) {
    auto& modules = adapterModules();
    auto it = modules.find(name);
    return it == modules.end() || !it->second ? nullptr : it->second(std::move(context));
}

// Affects later loads only; adapters already created stay as they are.
void registerAdAdapter(const std::string& name, AdAdapterFactory factory) {
    adapterModules()[name] = std::move(factory);
}

// A refused address never reaches openURL; for the others the result is openURL's own.
bool openAdAddress(const std::string& address) {
    if (!ads::isWebAddress(address)) {
        engine::log::warning("WARNING : AdMediator : open - " + engine::native::describeScheme(address) +
                             " is not opened: ads open only http and https addresses");
        return false;
    }
    return engine::native::openURL(address);
}

// Both paths are made canonical before they are compared, so the same file matches when one of
// them runs through a symbolic link or contains "..". Other schemes are ruled out before a path is
// read.
bool isLocalAdPage(const std::string& address, const char* file) {
    if (engine::native::schemeOf(address) != "file") return false;
    auto path = engine::native::filePathOf(address);
    return path &&
           canonical(*path) == canonical(engine::paths().pathForFile(file, engine::Folder::Temporary));
}

}  // namespace qv
