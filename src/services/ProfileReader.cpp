/*
 * Counts frames in update() and, once more than updateInterval seconds have passed, turns them
 * into a block of text in refresh(). awake() either claims the engine's single slot or destroys
 * its own object, so a second reader never starts counting. The label is made when a refresh first
 * needs it and destroyed when the reader is hidden. The running totals survive hiding, so the
 * average carries on while the current interval starts anew.
 */
#include "services/ProfileReader.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/InstanceSlot.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/ui/RectTransform.h"

namespace cl {

namespace {

// A float the way the readout has always shown them: up to seven significant digits.
std::string general(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

// Integer division by this drops the remainder, so 1572864 bytes are shown as 1mb.
constexpr unsigned long long kMB = 1048576ull;

}  // namespace

Ref<ProfileReader>& ProfileReader::profileReader(Engine& engine) { return instanceSlot<ProfileReader>(engine); }

void ProfileReader::awake() {
    Ref<ProfileReader>& slot = profileReader(engine());
    if (!slot) {
        slot = this;
        engine().keepAcrossScenes(object());
    } else if (slot.get() != this) {
        engine().destroyNow(object());  // the first reader stays the only one
        return;
    }
    lastInterval = time().unscaledTime;
    frames = 0.0f;
    framesav = 0.0f;
    SB.clear();
    SB.reserve(200);
    if (auto* device = engine().services().find<Device>()) device->setSleepTimeout(sleep_timeout::NeverSleep);
    started_ = true;
}

void ProfileReader::onShown() {
    // started_ is set at the very end of awake(), so a reader not yet set up, or a duplicate on
    // its way out, changes nothing here.
    if (!started_ || !alive()) return;
    // Shown again after a while hidden: that while is no interval of the readout.
    lastInterval = time().unscaledTime;
    frames = 0.0f;
}

void ProfileReader::onHidden() {
    // The display made by refresh() goes as a whole; a label supplied from outside has no
    // display_, so its own object goes instead.
    if (display_.alive()) {
        engine().destroyNow(display_);
    } else if (txt) {
        engine().destroyNow(txt->object());
    }
    display_ = {};
}

void ProfileReader::update() {
    frames += 1.0f;
    double now = time().unscaledTime;
    // Strictly more than the interval must have passed, which also keeps refresh() from dividing
    // by zero.
    if (!(now > lastInterval + updateInterval)) return;
    refresh(now);
}

void ProfileReader::refresh(double now) {
    if (!txt) {
        // A canvas of its own above every other, kept with the reader across scene loads.
        display_ = engine().createObject("FPS Display", object());
        auto* canvas = display_.addComponent<Canvas>();
        canvas->referenceResolution = {1280.0f, 720.0f};
        canvas->sortOrder = 1000;
        SceneObject backing = engine().createObject("Backing", display_);
        backing.addComponent<RectTransform>()->place({0.5f, 1.0f}, {560.0f, 104.0f}, {0.0f, -200.0f});
        auto* shade = backing.addComponent<Image>();
        shade->color = Color{0.04f, 0.07f, 0.10f, 0.72f};
        shade->raycastTarget = false;
        SceneObject line = engine().createObject("Text", backing);
        line.addComponent<RectTransform>()->stretch(10.0f, 6.0f, 10.0f, 6.0f);
        auto* label = line.addComponent<Label>();
        label->fontSize = 15.0f;
        label->alignment = TextAlign::UpperLeft;
        label->wrap = false;
        label->color = Color{1.0f, 0.88f, 0.4f, 1.0f};
        label->raycastTarget = false;
        txt = label;
    }
    // 60 frames in 1.2 s give 50 FPS and 20 ms. The lower bound on the rate keeps the division
    // below finite.
    float rate = frames / static_cast<float>(now - lastInterval);
    float ms = 1000.0f / std::max(rate, 0.00001f);
    framesavtick += 1.0f;
    framesav += rate;
    // The mean of the rates, each refresh counting once whatever its length: 60 and then 30 give
    // 45.
    float average = framesav / framesavtick;

    int gpu = 0, sys = 0, resident = 0;
    // Without a device service the three figures stay 0 and the readout is still written.
    if (auto* device = engine().services().find<Device>()) {
        gpu = device->graphicsMemoryMB();
        sys = device->systemMemoryMB();
        resident = device->residentMemoryMB();
    }
    Device::HeapTotals heap = Device::heapTotals();
    SB.clear();
    SB += "Time : " + general(ms) + " ms     Current FPS: " + general(rate) + "     AvgFPS: " + general(average) +
          "\nGPU memory : " + std::to_string(gpu) + "    Sys Memory : " + std::to_string(sys) + "\n";
    SB += "TotalAllocatedMemory : " + std::to_string(heap.allocated / kMB) + "mb\nTotalReservedMemory : " +
          std::to_string(heap.reserved / kMB) + "mb\nTotalUnusedReservedMemory : " +
          std::to_string(heap.unusedReserved / kMB) + "mb";
    SB += "\nResidentMemory : " + std::to_string(resident) + "mb";
    txt->text = SB;
    frames = 0.0f;
    lastInterval = now;
}

}  // namespace cl
