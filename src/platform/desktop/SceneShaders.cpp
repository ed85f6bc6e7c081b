#include "platform/desktop/SceneShaders.h"

namespace cl {

// GLSL 330 core; the same bodies compile as GLSL ES 300 with another first line.
// The lit shaders are built once per combination of what a quality level and the scene's fog
// need (the SHADOWS, SOFT, FOG, TEXTURE and HEADLIGHT defines): a software renderer runs both sides of every branch
// for every pixel, so work a level does not want is left out of its shader, not skipped in it.
// Light is worked out at the corners and blended across each triangle (the scene's shapes are
// low and flat-faced, so it looks the same), leaving a pixel only its shadow lookup and fog.
const char* const kLitVs = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in mat4 iModel;
in vec4 iColor;
in vec4 iFlags;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uSunDir;      // the way light travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;
out vec4 vBase;            // lit by the sky alone (an emissive colour as it is); a: opacity
out vec3 vSun;             // what the sun adds where it reaches
#if FOG > 0
uniform vec3 uEye;
out float vDist;           // from the eye
#endif
#if SHADOWS > 0
uniform float uShadowOffset;  // metres along the normal, about a map texel
uniform float uShadowBias;    // in the map's depth units
out vec3 vShadow;          // where in the shadow map, and the depth to compare
#endif
#if HEADLIGHT
uniform vec3 uSpotPos;
uniform vec3 uSpotDir;
uniform vec3 uSpotColor;
out vec3 vFromLamp;        // the way from the headlights to here, in metres
out vec2 vLampAngles;      // along the beam and towards the lamps, times the distance
out vec3 vLamp;            // what the headlights add here at their brightest: none on an emissive surface
#endif
#if TEXTURE > 0
in vec2 aUv;
out vec2 vUv;
#endif
#if TEXTURE == 2
in vec4 aSplat;
out vec4 vSplat;
#endif
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    // Scenes scale objects evenly, so the model matrix turns normals well enough.
    vec3 n = normalize(mat3(iModel) * aNormal);
    vec4 base = iFlags.x > 0.5 ? aColor : iColor;
    float d = dot(n, -uSunDir);
#if SOFT
    float diffuse = clamp(d * 0.6 + 0.4, 0.0, 1.0);  // wrap lighting for softer shading
#else
    float diffuse = max(d, 0.0);
#endif
    bool emissive = iFlags.y > 0.5;
    vBase = vec4(emissive ? base.rgb : base.rgb * uAmbient, base.a);
    vSun = emissive ? vec3(0.0) : base.rgb * uSunColor * diffuse;
#if HEADLIGHT
    // Both angles' products with the distance are linear across a flat face, so they blend
    // exactly and a pixel only divides them by its distance.
    vFromLamp = world.xyz - uSpotPos;
    vLampAngles = vec2(dot(vFromLamp, uSpotDir), -dot(vFromLamp, n));
    vLamp = emissive ? vec3(0.0) : base.rgb * uSpotColor;
#endif
#if TEXTURE == 1
    // A shape's uvs are metres at its own size; a box is a unit cube stretched by its matrix, so
    // its face's uvs are stretched along the two axes the face spans (a box's faces: x spans z
    // and y, y spans x and z, z spans x and y). The texture then keeps its size on every wall.
    vec3 stretch = vec3(length(iModel[0].xyz), length(iModel[1].xyz), length(iModel[2].xyz));
    vec3 axis = abs(aNormal);
    vec2 faceStretch = axis.x > 0.5 ? stretch.zy : (axis.y > 0.5 ? stretch.xz : stretch.xy);
    vUv = aUv * faceStretch * iFlags.zw;
#elif TEXTURE == 2
    vUv = aUv;
    vSplat = aSplat;
#endif
#if FOG > 0
    // The distance blends across a triangle closely enough for fog, and is one value, not three.
    vDist = length(world.xyz - uEye);
#endif
#if SHADOWS > 0
    // A face the sun lights is looked up a little way out along its normal, further where the
    // light grazes it: it never shadows itself (acne), and the depth bias stays small enough
    // that a shadow meets what casts it. A face turned from the sun is in its own shadow: it
    // gets the shadowed share of sunlight here, and a depth to compare (0) that the map never
    // darkens further.
    vec3 lookup = world.xyz + n * uShadowOffset * (1.5 - max(d, 0.0));
    // The sun's projection is orthographic: no divide, and the position blends straight.
    vec3 p = (uLightViewProj * vec4(lookup, 1.0)).xyz * 0.5 + 0.5;
    bool facing = d > 0.0;
    if (!facing) vSun *= 0.35;
    vShadow = vec3(p.xy, facing ? p.z - uShadowBias : 0.0);
#endif
    gl_Position = uViewProj * world;
}
)";

// Depth only, from the sun: the shadow map.
const char* const kDepthVs = R"(#version 330 core
in vec3 aPosition;
in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * iModel * vec4(aPosition, 1.0); }
)";

const char* const kDepthFs = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Outside the shadow map is lit: its edge texels are never drawn into, so a lookup past them
// reads the farthest depth.
const char* const kLitFs = R"(
in vec4 vBase;
in vec3 vSun;
#if FOG > 0
in float vDist;
uniform vec3 uFogColor;
uniform vec3 uFog;         // start, end, density
#endif
#if SHADOWS > 0
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
#endif
#if HEADLIGHT
in vec3 vFromLamp;
in vec2 vLampAngles;
in vec3 vLamp;
uniform vec3 uSpotCone;    // the cosine of the cone's edge, 1 / (its full middle's - the edge's), 1 / range
#endif
#if TEXTURE > 0
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if TEXTURE == 2
in vec4 vSplat;
#endif
out vec4 fragColor;
void main() {
    vec3 sun = vSun;
#if SHADOWS == 1
    sun *= mix(0.35, 1.0, texture(uShadowMap, vShadow));
#elif SHADOWS == 2
    float seen = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            seen += texture(uShadowMap, vec3(vShadow.xy + vec2(x, y) * uShadowTexel, vShadow.z));
    sun *= mix(0.35, 1.0, seen / 9.0);
#endif
    vec3 lit = vBase.rgb + sun;
#if HEADLIGHT
    // The bus's headlights: a cone that fades at its edge and with distance.
    float squared = max(dot(vFromLamp, vFromLamp), 1.0e-6);
    float inverse = inversesqrt(squared);
    float beam = clamp((vLampAngles.x * inverse - uSpotCone.x) * uSpotCone.y, 0.0, 1.0);
    float fade = clamp(1.0 - squared * inverse * uSpotCone.z, 0.0, 1.0);
    // Half the light whatever the angle: the road ahead is met at a glancing angle, and would
    // otherwise stay dark however bright the lamps.
    float facing = vLampAngles.y * inverse;
    lit += vLamp * (beam * beam * (3.0 - 2.0 * beam) * fade * fade * (facing > 0.0 ? 0.5 + 0.5 * facing : 0.0));
#endif
    // Mid grey in a texture leaves the colour as it is. A terrain's first four layers are one
    // lookup, a layer's pattern a channel, weighed by the layers' share of the ground there.
#if TEXTURE == 1
    lit *= texture(uTexture, vUv).rgb * (255.0 / 128.0);
#elif TEXTURE == 2
    lit *= dot(texture(uTexture, vUv), vSplat) * (255.0 / 128.0);
#endif
#if FOG == 0
    fragColor = vec4(lit, vBase.a);
#else
    float dist = vDist;
#if FOG == 1
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
#elif FOG == 2
    float fog = 1.0 - exp(-uFog.z * dist);
#else
    float fog = 1.0 - exp(-(uFog.z * dist) * (uFog.z * dist));
#endif
    // Gradients of fog over wide flat ground show steps of 1/255: a fixed pattern of less than
    // a step a pixel (interleaved gradient noise) breaks them up.
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    fragColor = vec4(mix(lit, uFogColor, fog) + (noise - 0.5) / 255.0, vBase.a);
#endif
}
)";

}  // namespace cl
