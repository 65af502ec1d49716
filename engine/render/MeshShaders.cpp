/*
 * Holds the GLSL 3.30 sources for drawing meshes as plain strings. One vertex and fragment pair
 * does texture, sun, shadow and fog; a second, barer vertex stage goes with either an empty
 * fragment stage or one that writes the instance colour straight out. Both vertex stages read the
 * model matrix and colour from the same attribute slots, so one instance list can feed them all.
 */
#include "engine/render/MeshShaders.h"

namespace Engine::MeshShaders {

// The normal is normalised before the offset because a scaled model can change its length, and the
// zero test keeps a missing normal from dividing by zero. Depth is measured along uForward, so fog
// thickens in flat planes facing the camera.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
uniform mat4 uVP;
uniform mat4 uLightVP;
uniform vec3 uEye;
uniform vec3 uForward;
uniform float uNormalOffset;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vLightPos;
out float vDepth;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    gl_Position = uVP * world;
    vNormal = aNormalMatrix * aNormal;
    vUV = aUV;
    vColor = aColor;
    vDepth = dot(world.xyz - uEye, uForward);
    // Looked up a little off the surface, so a face never shadows itself.
    float len = length(vNormal);
    vec3 offset = len > 0.0 ? vNormal / len * uNormalOffset : vec3(0.0);
    vLightPos = uLightVP * vec4(world.xyz + offset, 1.0);
}
)";

// Sunlight averages four comparisons: with three of them lit it returns 0.75. Faces turned from
// the sun skip the lookup, as their diffuse is already 0. Fog runs linearly over uFogRange: from
// 10 to 50, a depth of 30 mixes in half the fog colour. The 1e-4 floor avoids dividing by zero
// when both ends are equal. Alpha is left alone by light and fog.
const char* const kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vLightPos;
in float vDepth;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uShadows;
uniform float uShadowTexel;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;

// The share of the sun reaching this point: four filtered taps of the shadow map; outside it, all.
float Sunlight() {
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float d = 0.5 * uShadowTexel;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-d, -d), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(d, -d), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-d, d), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(d, d), p.z));
    return s * 0.25;
}

void main() {
    vec4 base = vColor * texture(uTexture, vUV);
    if (uLit == 1) {
        float diffuse = max(dot(normalize(vNormal), -uLightDir), 0.0);
        if (uShadows == 1 && diffuse > 0.0) diffuse *= Sunlight();
        base.rgb *= uAmbient + uLightColor * diffuse;
    }
    if (uFog == 1) {
        float f = clamp((vDepth - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
        base.rgb = mix(base.rgb, uFogColor, f);
    }
    fragColor = base;
}
)";

// The colour is passed flat, without interpolation, so an id packed into it reaches each fragment
// unchanged.
const char* const kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
layout(location = 10) in vec4 aColor;
uniform mat4 uVP;
flat out vec4 vColor;
void main() {
    gl_Position = uVP * (aModel * vec4(aPosition, 1.0));
    vColor = aColor;
}
)";

// Depth is written without any help from the fragment stage, so it has no output.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// No light, texture or fog may touch the colour here, since its bytes are read back as a number.
const char* const kIdFragment = R"(#version 330 core
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace Engine::MeshShaders
