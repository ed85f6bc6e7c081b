#pragma once
// The scene's shader text: the lit meshes (built per quality level with SHADOWS, SOFT, FOG,
// TEXTURE and HEADLIGHT defined; see SceneShaders.cpp) and the depth-only pass into the sun's shadow map.

namespace cl {

extern const char* const kLitVs;  // without its #version line
extern const char* const kLitFs;  // without its #version line
extern const char* const kDepthVs;
extern const char* const kDepthFs;

}  // namespace cl
