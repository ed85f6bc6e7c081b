#pragma once
// What the game shares, and the two components that ask for it: the share button (on the main
// menu and on the results card) and the first-start consent dialog for event recording.
//
// The subject is always the game's title; the body a short line with where to get the game. The
// device hands both to the system's share sheet (the clipboard on the desktop). Nothing is sent
// anywhere.

#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "state/ModeSelected.h"

namespace cl {

class Label;
class SaveStore;

inline constexpr std::string_view kGameTitle = "Coachline";
inline constexpr std::string_view kGameAddress = "https://coachline.example.org";

// A completed level as the results card shows it.
struct SharedResult {
    ModeSelected mode = ModeSelected::OffroadWorld;
    int levelIndex = 0;  // from 0; people read it from 1
    int coins = 0;       // the level's pay-out
    int stars = 0;       // 0 (none stored) to 3
};

std::string menuShareBody();
std::string resultShareBody(const SharedResult& result);
// The level just completed, from the saved outcome; false when the last outcome was no completion.
bool lastCompletedLevel(const SaveStore& store, ModeSelected mode, const std::string& levelKey, SharedResult& out);

class ShareButton : public Behaviour {
    CL_COMPONENT(ShareButton)
public:
    bool levelResult = false;    // on the results card: the level just completed
    SceneObject Toast;           // shown for toastSeconds after a share
    Ref<Label> ToastText;        // says whether the text was copied
    float toastSeconds = 2.5f;
    std::string copiedText = "Copied \u2014 paste it anywhere";
    std::string failedText = "Could not copy the text";

    void Share();

private:
    DelayedCallId toastCall_ = 0;  // 0: no hide pending
};

// Shows its dialog on the first start, before anything is recorded, until the player answers.
class ConsentDialog : public Behaviour {
    CL_COMPONENT(ConsentDialog)
public:
    SceneObject Dialog;

    void Allow();
    void Refuse();

protected:
    void start() override;
};

}  // namespace cl
