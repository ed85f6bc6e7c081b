#pragma once
// The splash screen: the two settings every launch starts from, the app-open ad, and the menu
// scene loaded behind a progress bar. SceneLoad, for a scene that only hands on to build index 1.

#include <string>

#include "platform/core/Object.h"

namespace cl {

class Image;

class SplashScript_ : public Behaviour {
    CL_COMPONENT(SplashScript_)
public:
    Ref<Image> progressBar;

    void LoadScene(const std::string& sceneName);

protected:
    void start() override;

private:
    TimedSequence LoadSceneAsync(std::string sceneName);
};

class SceneLoad : public Behaviour {
    CL_COMPONENT(SceneLoad)
protected:
    void start() override;
};

}  // namespace cl
