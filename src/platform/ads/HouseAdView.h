#pragma once
// The house ads as the UI system's draw items: each banner in its slot, and the full-screen ad
// over everything. Banners are strips (a picture, a headline, a button) or boxes (the picture
// above, the headline, a wide button); interstitials fill the screen with a large picture and a
// panel beside it; the rewarded video is a slideshow of pictures that pan and zoom, cross-fading
// one into the next, with its countdown and a progress bar. Every one carries the "Ad" mark.

#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ads/Ads.h"
#include "platform/ads/HouseAdDesigns.h"
#include "platform/ui/UiSystem.h"

namespace cl {

struct HouseAdFrame {
    std::vector<DrawItem> items;  // in drawing order, later on top
    UiRect close;                 // the full-screen ad's close button; zero-sized with none up
};

// What the house ads show now on a screen of `screen` pixels (pixels from the bottom-left, y up).
// `dialogShades` are the colours of the dialogs' dim layers up now, bottom first: laid over each
// banner that dialogs dim, as they are laid over the widgets.
HouseAdFrame houseAdFrame(const HouseAdClient& ads, const HouseAdDesigns& designs, glm::vec2 screen,
                          std::span<const Color> dialogShades = {});

}  // namespace cl
