/*
 * Queues scene loads and carries them out one by one, in order, when process() runs. enqueue()
 * finds the source and, for an async load, starts its preparation on a thread; process() prepares
 * the others itself. Once a result is there and the gate lets it through, switchTo() destroys the
 * old objects and builds the new scene. The AsyncOperation is shared with the caller and carries
 * progress and outcome.
 */
#include "platform/core/SceneManager.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// A big scene's preparation (its file's tree, the blueprint) is gone once it is built; what the
// allocator keeps of it goes back to the system, so that the scene that runs does not sit on it.
void releaseFreedMemory() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

// A scene made by a function: nothing to prepare.
class FunctionScene : public SceneSource {
public:
    explicit FunctionScene(std::function<void(Engine&)> build) : build_(std::move(build)) {}
    std::unique_ptr<PreparedScene> prepare(const std::function<void(float)>& report,
                                           std::string&) override {
        report(1.0f);
        // Empty but not null, since process() takes a null result as a failed preparation.
        return std::make_unique<PreparedScene>();
    }
    void build(Engine& engine, PreparedScene&) override { build_(engine); }

private:
    std::function<void(Engine&)> build_;
};

}  // namespace

SceneManager::~SceneManager() {
    for (auto& r : queue_)
        if (r->worker.joinable()) r->worker.join();
}

void SceneManager::registerScene(const std::string& name, std::shared_ptr<SceneSource> source) {
    sources_[name] = std::move(source);
}

void SceneManager::registerScene(const std::string& name, std::function<void(Engine&)> build) {
    sources_[name] = std::make_shared<FunctionScene>(std::move(build));
}

void SceneManager::setResolver(
    std::function<std::shared_ptr<SceneSource>(const std::string&)> resolver) {
    resolver_ = std::move(resolver);
}

// A registered source wins over the resolver, which is asked again at each lookup.
std::shared_ptr<SceneSource> SceneManager::sourceFor(const std::string& name) const {
    if (auto it = sources_.find(name); it != sources_.end()) return it->second;
    return resolver_ ? resolver_(name) : nullptr;
}

bool SceneManager::hasScene(const std::string& name) const { return sourceFor(name) != nullptr; }

void SceneManager::setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }

std::optional<std::string> SceneManager::nameAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) return std::nullopt;
    return buildList_[static_cast<std::size_t>(buildIndex)];
}

int SceneManager::buildIndexOf(const std::string& name) const {
    auto it = std::find(buildList_.begin(), buildList_.end(), name);
    return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

std::shared_ptr<AsyncOperation> SceneManager::enqueue(const std::string& name, bool async) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    auto source = sourceFor(name);
    if (!source) {
        log::error(str("cannot load scene '", name, "': no such scene"));
        // An unknown name never enters the queue: the caller gets an operation that is already
        // done and failed.
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    auto r = std::make_unique<Request>();
    r->name = name;
    r->source = std::move(source);
    r->op = op;
    r->async = async;
    if (async) {
        // Preparation (file reading and parsing) runs beside the frame loop.
        Request* raw = r.get();
        // Set before the thread starts, so that process() does not prepare the request a second
        // time. The raw pointer stays good when the queue grows, as only the unique_ptr moves.
        raw->started = true;
        raw->worker = std::thread([raw] {
            // Preparation fills progress up to 0.9 and switchTo() adds the rest: a report of 0.5
            // shows as 0.45.
            raw->result = raw->source->prepare(
                [raw](float p) { raw->op->progress_ = 0.9f * std::clamp(p, 0.0f, 1.0f); },
                raw->error);
            // Comes last, as the sign that the result and error are written.
            raw->prepared = true;
        });
    }
    queue_.push_back(std::move(r));
    return op;
}

// True means only that the request was queued. The switch happens in process(), and a preparation
// that fails there is only logged.
bool SceneManager::load(const std::string& name) {
    return !enqueue(name, false)->failed();
}

bool SceneManager::load(int buildIndex) {
    auto name = nameAt(buildIndex);
    if (!name) {
        log::error(str("cannot load scene at build index ", buildIndex, ": the build list has ",
                       buildList_.size(), " scenes"));
        return false;
    }
    return load(*name);
}

std::shared_ptr<AsyncOperation> SceneManager::loadAsync(const std::string& name) {
    return enqueue(name, true);
}

std::shared_ptr<AsyncOperation> SceneManager::loadAsync(int buildIndex) {
    auto name = nameAt(buildIndex);
    if (!name) {
        log::error(str("cannot load scene at build index ", buildIndex, ": the build list has ",
                       buildList_.size(), " scenes"));
        auto op = std::make_shared<AsyncOperation>();
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    return enqueue(*name, true);
}

void SceneManager::process() {
    // Requests are served in order; one still preparing holds back the ones behind it.
    while (!queue_.empty()) {
        Request& r = *queue_.front();
        if (!r.started) {
            r.started = true;
            r.result = r.source->prepare([&r](float p) { r.op->progress_ = 0.9f * std::clamp(p, 0.0f, 1.0f); },
                                         r.error);
            r.prepared = true;
        }
        // With waitForPreparation_ set, an unfinished request goes on to the join, which blocks
        // until its worker ends.
        if (!r.prepared && !waitForPreparation_) return;
        if (r.worker.joinable()) r.worker.join();
        // A closed gate leaves the prepared request at the front, and the next call comes back to
        // this point without preparing again. Failed requests skip the gate.
        if (r.result && gate_ && !gate_()) return;
        const bool built = r.result != nullptr;
        if (built) {
            switchTo(r);
        } else {
            log::error(str("cannot load scene '", r.name, "': ", r.error.empty() ? "unknown error" : r.error));
            r.op->failed_ = true;
            r.op->done_ = true;
        }
        // Frees the request along with its prepared data, so memory can be handed back only after
        // this. r is dangling from here on, which is why built was kept apart.
        queue_.erase(queue_.begin());
        if (built) releaseFreedMemory();
    }
}

void SceneManager::switchTo(Request& r) {
    switching_ = r.name;
    // The hooks run while the old objects still exist and active_ still names the old scene;
    // switching_ holds the coming one.
    for (auto& hook : engine_.sceneChangeHooks_) engine_.guarded("scene change", hook);
    switching_.clear();
    engine_.destroyAllObjects(true);
    active_ = r.name;
    log::debug(str("scene '", r.name, "' starts"));
    engine_.beginBatch();
    engine_.guarded(str("building scene '", r.name, "'"), [&] { r.source->build(engine_, *r.result); });
    engine_.endBatch();
    engine_.runPendingStarts();
    ++loadsCompleted_;
    r.op->progress_ = 1.0f;
    // Done is set after the build and the pending starts, so a caller waiting on it finds the new
    // scene in place.
    r.op->done_ = true;
}

}  // namespace cl
