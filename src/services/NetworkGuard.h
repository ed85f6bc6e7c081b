#pragma once
// The check every analytics call site makes first: does the device report any network?

namespace cl {

class Engine;

// True when the engine's device reports any reachability (local network or carrier data).
// Without a device service the answer is no, so nothing is sent by mistake.
bool hasNetwork(Engine& engine);

}  // namespace cl
