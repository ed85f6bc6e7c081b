#pragma once
// Scenes by name and build index. A load asked for during a frame takes effect at its end: the
// old scene's objects (except those kept across scenes) are destroyed, with their sequences, and
// the new scene is built. An asynchronous load prepares off the main thread (reading and checking
// files), reports progress up to 0.9 while it does, then builds on the main thread and is done
// once the new scene is live. A scene that cannot be prepared leaves the current one running.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cl {

class Engine;

class AsyncOperation {
public:
    float progress() const { return progress_.load(); }
    bool isDone() const { return done_.load(); }
    bool failed() const { return failed_.load(); }
    const std::string& sceneName() const { return scene_; }

private:
    friend class SceneManager;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    std::string scene_;
};

// What a scene is made of, ready to be built (parsed files, say).
class PreparedScene {
public:
    virtual ~PreparedScene() = default;
};

class SceneSource {
public:
    virtual ~SceneSource() = default;
    // Reads and checks everything the scene needs. May run on a worker thread: it must not touch
    // the engine. report(p) with p in 0..1. Returns nullptr and sets error when it cannot.
    virtual std::unique_ptr<PreparedScene> prepare(const std::function<void(float)>& report,
                                                   std::string& error) = 0;
    // Builds the scene's objects on the main thread.
    virtual void build(Engine& engine, PreparedScene& prepared) = 0;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void registerScene(const std::string& name, std::shared_ptr<SceneSource> source);
    // A scene built by a function (tests, generated scenes).
    void registerScene(const std::string& name, std::function<void(Engine&)> build);
    // For scenes not registered by name (scene files): returns nullptr when there is none.
    void setResolver(std::function<std::shared_ptr<SceneSource>(const std::string&)> resolver);
    bool hasScene(const std::string& name) const;

    // Build order; scenes named here can be loaded by index.
    void setBuildList(std::vector<std::string> names);
    const std::vector<std::string>& buildList() const { return buildList_; }
    std::optional<std::string> nameAt(int buildIndex) const;
    int buildIndexOf(const std::string& name) const;  // -1 when not in the list

    // Direct load, at the end of this frame. False (and logged) for an unknown scene.
    bool load(const std::string& name);
    bool load(int buildIndex);
    // Asynchronous load; an unknown scene gives an operation that is done and failed.
    std::shared_ptr<AsyncOperation> loadAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> loadAsync(int buildIndex);

    // Headless runs wait for a preparation at the end of the frame that asked for it, so that
    // the same inputs always give the same frames; a window keeps drawing meanwhile instead.
    void setWaitForPreparation(bool wait) { waitForPreparation_ = wait; }
    // Asked before each prepared scene is switched to; false holds it for a later frame. A replay
    // switches in the frames the recording did, however long the preparation took then.
    void setSwitchGate(std::function<bool()> gate) { gate_ = std::move(gate); }

    const std::string& activeScene() const { return active_; }
    // While the scene-change hooks run: the scene about to be built (empty otherwise).
    const std::string& switchingTo() const { return switching_; }
    int activeBuildIndex() const { return buildIndexOf(active_); }
    bool loading() const { return !queue_.empty(); }
    std::uint64_t loadsCompleted() const { return loadsCompleted_; }

    // Called by the engine at the end of every frame.
    void process();

private:
    struct Request {
        std::string name;
        std::shared_ptr<SceneSource> source;
        std::shared_ptr<AsyncOperation> op;
        bool async = false;
        std::thread worker;
        std::atomic<bool> prepared{false};
        std::unique_ptr<PreparedScene> result;
        std::string error;
        bool started = false;
    };
    std::shared_ptr<SceneSource> sourceFor(const std::string& name) const;
    std::shared_ptr<AsyncOperation> enqueue(const std::string& name, bool async);
    void switchTo(Request& r);

    Engine& engine_;
    std::map<std::string, std::shared_ptr<SceneSource>> sources_;
    std::function<std::shared_ptr<SceneSource>(const std::string&)> resolver_;
    std::vector<std::string> buildList_;
    std::vector<std::unique_ptr<Request>> queue_;
    std::string active_;
    std::string switching_;
    std::uint64_t loadsCompleted_ = 0;
    bool waitForPreparation_ = false;
    std::function<bool()> gate_;
};

}  // namespace cl
