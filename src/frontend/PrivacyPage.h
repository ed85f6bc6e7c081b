#pragma once
// The privacy page of the settings: whether the game records its events (the answer of the
// first start, changed here), where the data folder is (and a button that opens it), deleting
// the recorded events, and the privacy policy the game ships.

#include <string>

#include "platform/core/Object.h"

namespace cl {

class Label;

class PrivacyPage : public Behaviour {
    CL_COMPONENT(PrivacyPage)
public:
    SceneObject AllowedMarker;  // behind the answer in force
    SceneObject RefusedMarker;
    Ref<Label> FolderText;      // folderCaption, then the data folder's path
    std::string folderCaption = "Your data folder: ";
    Ref<Label> StatusText;      // what the last press did

    void AllowEvents();
    void RefuseEvents();
    void OpenDataFolder();
    void DeleteEvents();
    void OpenPolicy();

protected:
    void start() override;

private:
    void showAnswer();
    void say(const char* text);
};

}  // namespace cl
