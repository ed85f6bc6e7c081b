/*
 * Lets the player change the event consent, open the data folder, delete the recorded events and
 * read the policy. The consent is not kept in the page: it is read back through eventConsent
 * whenever the markers are drawn, so a new answer must be stored before showAnswer runs. The
 * outcome of a press is reported through say, which start also uses to clear the line.
 */
#include "frontend/PrivacyPage.h"

#include <filesystem>
#include <system_error>

#include "platform/analytics/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Widgets.h"
#include "services/EventConsent.h"

namespace cl {

namespace {

// The data folder is the one that holds the save file. The path is empty when no save store is
// registered, so callers test for that.
std::filesystem::path dataFolder(Engine& engine) {
    SaveStore* store = engine.services().find<SaveStore>();
    return store ? store->file().parent_path() : std::filesystem::path();
}

}  // namespace

void PrivacyPage::start() {
    showAnswer();
    if (FolderText) {
        std::filesystem::path folder = dataFolder(engine());
        FolderText->text = folderCaption + (folder.empty() ? std::string("(none)") : folder.string());
    }
    say("");
}

// Each marker is tested on its own, so an answer that is neither Allowed nor Refused leaves both
// hidden.
void PrivacyPage::showAnswer() {
    EventConsent c = eventConsent(engine());
    setShownIfSet(AllowedMarker, c == EventConsent::Allowed);
    setShownIfSet(RefusedMarker, c == EventConsent::Refused);
}

void PrivacyPage::say(const char* text) {
    if (StatusText) StatusText->text = text;
}

void PrivacyPage::AllowEvents() {
    setEventConsent(engine(), EventConsent::Allowed);
    showAnswer();
    say("The game's events are recorded from now on.");
}

void PrivacyPage::RefuseEvents() {
    setEventConsent(engine(), EventConsent::Refused);
    showAnswer();
    say("Nothing more is recorded.");
}

void PrivacyPage::OpenDataFolder() {
    std::filesystem::path folder = dataFolder(engine());
    // An empty path never reaches openFolder; a successful opening leaves the status text as it
    // was.
    if (folder.empty() || !engine().service<Device>().openFolder(folder)) say("The folder could not be opened.");
}

void PrivacyPage::DeleteEvents() {
    AnalyticsSystem* a = engine().services().find<AnalyticsSystem>();
    const std::filesystem::path file = a ? a->eventsFile() : std::filesystem::path();
    std::error_code ec;
    // The error_code overloads report failures without throwing. An empty path means that no
    // analytics system is registered.
    if (file.empty() || !std::filesystem::exists(file, ec)) {
        say("No events are recorded.");
        return;
    }
    // The call also returns false when the file vanished after the check above; that is reported
    // as a failure too.
    if (!std::filesystem::remove(file, ec) || ec) {
        log::warn(str("could not delete the recorded events (", printable(file.string()), "): ", ec.message()));
        say("The recorded events could not be deleted.");
        return;
    }
    log::info("the recorded events were deleted by the player");
    say("The recorded events are deleted.");
}

void PrivacyPage::OpenPolicy() {
    Device& d = engine().service<Device>();
    if (d.localPageUrl().empty() || !d.openUrl(d.localPageUrl())) say("The privacy policy could not be opened.");
}

}  // namespace cl
