/*
 * Moves the weight of one terrain layer into another over the whole alphamap. The keys and the two
 * bindable methods all lead to UpdateTerrainTexture, with layers 0 and 1 in one direction or the
 * other.
 */
#include "level/TerrianTextureChange.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/graphics/Terrain.h"

namespace cl {

void TerrianTextureChange::awake() { Instance(engine()) = this; }

void TerrianTextureChange::update() {
    // P acts when pressed, O when released.
    if (input().keyDown(Key::P)) UpdateTerrainTexture(terrain.get(), 0, 1);
    if (input().keyUp(Key::O)) UpdateTerrainTexture(terrain.get(), 1, 0);
}

void TerrianTextureChange::FirstTexture() { UpdateTerrainTexture(terrain.get(), 0, 1); }

void TerrianTextureChange::SecondTexture() { UpdateTerrainTexture(terrain.get(), 1, 0); }

void TerrianTextureChange::UpdateTerrainTexture(Terrain* terrainData, int from, int to) {
    if (!terrainData) {
        log::warn("TerrianTextureChange: no terrain to change");
        return;
    }
    const int layers = terrainData->alphamapLayers();
    if (from < 0 || to < 0 || from >= layers || to >= layers) {
        log::error(str("TerrianTextureChange: layers ", from, " and ", to, " are not both among the terrain's ",
                       layers, " layers"));
        return;
    }
    SplatMap map = terrainData->getAlphamaps(0, 0, terrainData->alphamapWidth(), terrainData->alphamapHeight());
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            // The larger weight wins: 0.7 and 0.2 leave 0.7 in the target and 0 in the source.
            // Repeating the call changes nothing, and the opposite call moves the merged weight
            // back without restoring the original mix.
            float w = std::max(map.at(x, y, from), map.at(x, y, to));
            map.at(x, y, to) = w;
            map.at(x, y, from) = 0.0f;
        }
    terrainData->setAlphamaps(0, 0, map);
}

}  // namespace cl
