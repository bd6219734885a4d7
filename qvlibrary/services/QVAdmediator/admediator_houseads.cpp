/*
 * Serves banners from memory, so the reply goes out before requestAd returns. init filters the
 * configured list and picks the first index by weight; after that requestAd goes round the list
 * evenly, so a weight affects only where the rotation starts.
 */
#include "qvlibrary/services/QVAdmediator/admediator_houseads.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "qvlibrary/services/QVAdmediator/AdPage.h"

namespace qv {

std::shared_ptr<HouseAdsAdapter> HouseAdsAdapter::create(AdAdapterContext context) {
    return std::shared_ptr<HouseAdsAdapter>(new HouseAdsAdapter(std::move(context)));
}

void HouseAdsAdapter::init(const engine::Value& networkParams) {
    banners_.clear();
    for (const engine::Value& item : networkParams.asTable().items()) {
        engine::Table t = item.asTable();
        Banner b{t.text("image"), t.text("target"), t.number("weight")};
        if (!ads::isWebAddress(b.image) || !ads::isWebAddress(b.target)) {
            engine::log::warning(
                "WARNING : admediator_houseads : init - a banner without an http or https "
                "image and target is left out");
            continue;
        }
        banners_.push_back(std::move(b));
    }
    if (banners_.empty()) {
        engine::log::warning("WARNING : admediator_houseads : init - no banner configured");
        return;
    }
    // With weights 30 and 70 and a draw of 45, the sum 30 is too small and 100 reaches it, so
    // next_ is 1. If the weights never reach the draw, next_ stays 0.
    const int64_t r = engine::random().integer(0, 100);
    double sum = 0;
    next_ = 0;
    for (size_t i = 0; i < banners_.size(); ++i) {
        sum += banners_[i].weight;
        if (static_cast<double>(r) <= sum) {
            next_ = i;
            break;
        }
    }
}

void HouseAdsAdapter::requestAd(const AdRequest& request) {
    if (banners_.empty()) {
        sendAdResponse(request, {.available = false});
        return;
    }
    const Banner b = banners_[next_];  // a copy: the answer runs the mediator before this returns
    // Moved on before the reply, so a request made from within it gets the following banner. With
    // three banners, 2 is followed by 0.
    next_ = (next_ + 1) % banners_.size();
    sendAdResponse(request, {.available = true, .imageUrl = b.image, .adUrl = b.target});
}

}  // namespace qv
