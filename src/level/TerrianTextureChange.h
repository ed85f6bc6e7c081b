#pragma once
// Swaps a terrain's ground from one painted layer to another (dry grass to green after rain, say):
// on FirstTexture / SecondTexture from a scene event, or on the keys P (down) and O (up).

#include "level/LevelServices.h"
#include "platform/core/Object.h"

namespace cl {

class Terrain;

class TerrianTextureChange : public Behaviour {
    CL_COMPONENT(TerrianTextureChange)
public:
    Ref<Terrain> terrain;
    static Ref<TerrianTextureChange>& Instance(Engine& engine) { return instanceSlot<TerrianTextureChange>(engine); }

    void FirstTexture();   // layer 0 into layer 1
    void SecondTexture();  // layer 1 into layer 0
    // Every cell: the `to` weight becomes the larger of the two, the `from` weight 0. A layer the
    // terrain does not have changes nothing (logged).
    static void UpdateTerrainTexture(Terrain* terrainData, int textureNumberFrom, int textureNumberTo);

protected:
    void awake() override;
    void update() override;
};

}  // namespace cl
