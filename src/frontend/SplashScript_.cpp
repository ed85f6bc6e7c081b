#include "frontend/SplashScript_.h"

#include "frontend/SceneLoading.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Widgets.h"
#include "services/AdService.h"
#include "services/GameSettings.h"

namespace cl {

void SplashScript_::start() {
    if (progressBar) progressBar->setFillAmount(0.0f);
    engine().service<Device>().setSleepTimeout(sleep_timeout::NeverSleep);
    SaveStore& s = engine().service<SaveStore>();
    s.WriteInt("SoundSetting", 0);
    // The default scheme for a first launch only: a later launch keeps the player's choice.
    if (!s.Contains(settings::kControlIndex)) s.WriteInt(settings::kControlIndex, settings::kDefaultScheme);
    // The ad shows over whatever is up; the menu does not wait for it.
    ads(*this).ShowAppOpen();
    LoadScene("Main_MenuScene");
}

void SplashScript_::LoadScene(const std::string& sceneName) { startSequence(LoadSceneAsync(sceneName)); }

TimedSequence SplashScript_::LoadSceneAsync(std::string sceneName) {
    return followLoad(engine().scenes().loadAsync(sceneName), progressBar, [sceneName] {
        log::error(str("SplashScript_: the scene \"", sceneName, "\" could not be loaded; the splash stays up"));
    });
}

void SceneLoad::start() { engine().scenes().load(1); }

}  // namespace cl
