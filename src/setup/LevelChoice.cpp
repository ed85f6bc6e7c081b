/*
 * Reads level and bus counts out of a mode's gameplay scene without loading it, and turns them
 * into a yes or a readable refusal. levelChoices() prepares only the controller component and
 * takes the sizes of its lists; checkLevelChoice() compares the requested indices with them. A
 * failure carries its reason as text, through problem or as the returned string.
 */
#include "setup/LevelChoice.h"

#include "level/GamePlayScript_.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// As players read it.
const char* modeTitle(ModeSelected mode) {
    // CityMode leaves the switch instead of returning, so a value outside the enum also reads as
    // city.
    switch (mode) {
        case ModeSelected::OffroadWorld: return "off-road";
        case ModeSelected::Parking: return "parking";
        case ModeSelected::CityMode: break;
    }
    return "city";
}

// "has levels 0 to 4", "has only level 0", "has no levels"
std::string range(const char* one, const char* many, int count) {
    // Indices start at 0: a count of 5 reads "0 to 4", and a count of 1 names the single index.
    if (count <= 0) return str("has no ", many);
    if (count == 1) return str("has only ", one, " 0");
    return str("has ", many, " 0 to ", count - 1);
}

}  // namespace

std::optional<LevelChoices> levelChoices(const ContentLibrary& content, ModeSelected mode, std::string& problem) {
    std::string scene(gameplayScene(mode));
    if (!content.sceneExists(scene)) {
        problem = str("the content has no scene ", scene);
        return std::nullopt;
    }
    std::vector<ContentProblem> problems;
    // The level controller alone: the rest of the scene is made when it loads.
    auto blueprint = content.prepareSceneComponents(scene, "GamePlayScript_", problems);
    if (!blueprint) {
        problem = str("the content's scene ", scene, " does not load",
                      problems.empty() ? std::string() : ": " + problems.front().text());
        return std::nullopt;
    }
    // The first controller in node order decides and later ones are not looked at. An empty list
    // is a valid answer of 0, not a failure.
    for (const BlueprintNode& node : blueprint->nodes)
        for (const auto& component : node.components)
            if (auto* gp = dynamic_cast<const GamePlayScript_*>(component.get())) {
                const auto& levels = mode == ModeSelected::OffroadWorld ? gp->LevelOffroad
                                     : mode == ModeSelected::Parking    ? gp->ParkingLevel
                                                                        : gp->LevelCity;
                return LevelChoices{static_cast<int>(levels.size()), static_cast<int>(gp->Vehicles.size())};
            }
    problem = str("the content's scene ", scene, " has no level controller (GamePlayScript_)");
    return std::nullopt;
}

std::optional<std::string> checkLevelChoice(const ContentLibrary& content, ModeSelected mode, long level, long bus) {
    std::string problem;
    auto choices = levelChoices(content, mode, problem);
    if (!choices) return str(modeTitle(mode), " has no levels: ", problem);
    if (level < 0 || level >= choices->levels)
        return str("no level ", level, ": ", modeTitle(mode), " ", range("level", "levels", choices->levels));
    // Only -1 skips this check; -2 is refused like an index past the end.
    if (bus != -1 && (bus < 0 || bus >= choices->buses))
        return str("no bus ", bus, ": the game ", range("bus", "buses", choices->buses));
    return std::nullopt;
}

}  // namespace cl
