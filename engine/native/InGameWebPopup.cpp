/*
 * Shows one web page at a time: show() ends the previous view, then builds the next one on the
 * fetch and page cache that successive views share.
 */
#include "engine/native/InGameWebPopup.h"

#include "engine/input/Input.h"

namespace engine::native {

std::unique_ptr<InGameWebPopup> InGameWebPopup::create(const Params& params) {
    return std::unique_ptr<InGameWebPopup>(new InGameWebPopup(params));
}

InGameWebPopup::~InGameWebPopup() {
    cancel();
}

void InGameWebPopup::show(const WebPopupParams& p) {
    cancel();
    auto view = WebView::create({.x = p.x,
                                 .y = p.y,
                                 .width = p.width,
                                 .height = p.height,
                                 .baseFolder = p.baseFolder,
                                 .hasBackground = p.hasBackground,
                                 .listener = p.listener,
                                 .fetch = fetch_,
                                 .cache = cache_});
    view_ = view;
    // cancel() has already dropped the previous connection, so one pop-up's handler never outlives
    // it into the next.
    if (p.onBackKey) backKey_ = input::takeBackKey(p.onBackKey);
    // With no layer the view is still made and loaded, just not inserted anywhere.
    if (layer_) layer_->pages()->insert(view);
    view->load(p.url);
}

void InGameWebPopup::cancel() {
    // Released before the early return, so the key is given back even when no view is held.
    backKey_.disconnect();
    if (!view_) return;
    // The view may be running the listener that cancels it: it keeps itself alive until done.
    auto view = std::move(view_);
    view->removeSelf();
}

}  // namespace engine::native
