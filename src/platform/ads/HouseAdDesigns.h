#pragma once
// What the house ads show: designs written by a designer in content/ads/house-ads.json. Banners
// and full-screen ads each have a few designs, taken in turn; the rewarded video is a slideshow.
// A design is a picture (a sprite: a shot of a level or a bus), a headline, a line under it, a
// button and its colours. The file is read once at start; a bad one is reported and the game
// shows the built-in design instead.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/content/TypeRegistry.h"

namespace cl {

struct HouseAdDesign {
    std::string name;
    std::string picture;   // sprite name; empty: the background colour alone
    std::string headline;
    std::string line;      // under the headline, on the larger designs
    std::string button = "PLAY NOW";
    Color background{0.08f, 0.12f, 0.18f, 1.0f};
    Color accent{1.0f, 0.76f, 0.1f, 1.0f};  // the button and the highlights
};

struct HouseAdSlide {
    std::string picture;
    std::string caption;
};

struct HouseAdVideo {
    std::string headline;
    std::string button = "PLAY NOW";
    Color background{0.05f, 0.05f, 0.07f, 1.0f};
    Color accent{1.0f, 0.76f, 0.1f, 1.0f};
    std::vector<HouseAdSlide> slides;
};

struct HouseAdDesigns {
    std::vector<HouseAdDesign> banners;        // strips and boxes in the banner slots
    std::vector<HouseAdDesign> interstitials;  // full screen: interstitials and the app-open ad
    HouseAdVideo video;                        // the rewarded videos

    // The design for the n-th showing: in turn, never out of the list (the built-in one when it is empty).
    const HouseAdDesign& banner(int turn) const;
    const HouseAdDesign& interstitial(int turn) const;
};

// The designs when there is no file: the game's name and a button on plain colours.
HouseAdDesigns builtInHouseAdDesigns();

inline constexpr const char* kHouseAdsFile = "ads/house-ads.json";

// Reads content/ads/house-ads.json. Each problem names the file, the JSON pointer and what is
// wrong; with any problem the result is the built-in designs, so a bad file never half-shows.
// spriteDir, when given, is where the pictures must be: a picture missing there is a problem.
HouseAdDesigns readHouseAdDesigns(const std::filesystem::path& contentDir, std::vector<ContentProblem>& problems,
                                  const std::filesystem::path& spriteDir = {});

// The game's designs: the problems go to the log and the built-in design stands in.
HouseAdDesigns loadHouseAdDesigns(const std::filesystem::path& contentDir);

// For check-content: the designs file's problems, pictures included (none when there is no file).
void checkHouseAdDesigns(const std::filesystem::path& contentDir, std::vector<ContentProblem>& problems);

}  // namespace cl
