#include "frontend/SceneRendererShaders.h"

namespace sortie::frontend {

namespace {

// What every lit shape's vertex brings, shared by both lit passes: its
// mesh's attributes and its instance's placement, tint and surface (x
// roughness, y texture layer, z/w texture scale). Boxes and planes (a
// scale u of 0) take their texture coordinates from the position across the
// face, in metres, so a long wall repeats its bricks instead of stretching one.
const char* kSurfaceVertexInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTexCoord;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
layout(location = 9) in vec4 aSurface;
vec2 SurfaceUv(vec3 scale2) {
    if (aSurface.z == 0.0) {
        vec3 p = aPosition * sqrt(scale2);
        vec3 n = abs(aNormal);
        vec2 across = n.x > n.y && n.x > n.z ? p.zy : (n.y > n.z ? p.xz : p.xy);
        return across * aSurface.w;
    }
    return aTexCoord * aSurface.zw;
}
)";

// Normals go through the model matrix divided by each axis's squared scale:
// the inverse transpose of a rotation times a scale, without an inverse per
// vertex.
const char* kLitVertex = R"(
#ifndef TEXTURED
#define TEXTURED 1
#endif
uniform mat4 uViewProj;
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 4
#endif
#if SHADOW_TAPS > 0
uniform mat4 uShadowMatrix;
uniform vec4 uShadowParams;
uniform vec3 uToSun;
out vec3 vShadow;
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
#if TEXTURED
out vec2 vUv;
#endif
flat out vec2 vSurface;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec3 scale2 = max(vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                           dot(model[2].xyz, model[2].xyz)), vec3(1e-12));
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * (aNormal / scale2);
    vColor = aColor * aTint;
#if TEXTURED
    vUv = SurfaceUv(scale2);
#endif
    vSurface = aSurface.xy;
#if SHADOW_TAPS > 0
    // The sun's map is an orthographic view: its coordinates are linear
    // across a triangle, so they are found here and only blended per pixel.
    // Pushed off the surface toward the sun by a texel or so against acne.
    vec3 n = normalize(vNormal);
    if (dot(n, uToSun) < 0.0) n = -n;
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowParams.z, 1.0)).xyz;
#endif
    gl_Position = uViewProj * world;
}
)";

// Plain surfaces build without the texture (TEXTURED 0): a software
// renderer runs both sides of a branch, so a skipped lookup still costs.
// Sun (Blinn-Phong, its highlight tightening as roughness falls), light
// from the sky above and the ground below, the sun's shadow map filtered
// over several taps so its edges do not crawl, then linear fog.
const char* kLitFragment = R"(
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 4
#endif
#ifndef TEXTURED
#define TEXTURED 1
#endif
#ifndef SPECULAR
#define SPECULAR 1
#endif
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
#if SHADOW_TAPS > 0
in vec3 vShadow;
#endif
#if TEXTURED
in vec2 vUv;
uniform sampler2DArray uTextures;
#endif
flat in vec2 vSurface;
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadowParams;  // on (1/0), texel size in the map, world offset along the normal, unused
uniform vec3 uCameraPos;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform int uUnlit;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;

float SunShadow() {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    if (uShadowParams.x == 0.0) return 1.0;
    vec3 c = vShadow;
    vec2 edge = abs(c.xy * 2.0 - 1.0);
    float outside = max(edge.x, edge.y);
    if (outside >= 1.0 || c.z >= 1.0) return 1.0;
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap, c);
#else
    float t = uShadowParams.y;
    float lit = 0.25 * (texture(uShadowMap, c + vec3(-t, -t * 0.5, 0.0)) + texture(uShadowMap, c + vec3(t, -t, 0.0)) +
                        texture(uShadowMap, c + vec3(-t * 0.5, t, 0.0)) + texture(uShadowMap, c + vec3(t * 0.5, t * 0.5, 0.0)));
#endif
    return mix(lit, 1.0, smoothstep(0.85, 1.0, outside));
#endif
}

void main() {
    vec4 base = vColor;
#if TEXTURED
    base *= texture(uTextures, vec3(vUv, vSurface.y));
#endif
    vec3 rgb = base.rgb;
    vec3 toCamera = uCameraPos - vWorld;
    // A roughness below 0 marks an emissive surface: its own colour, unlit.
    if (uUnlit == 0 && vSurface.x >= 0.0) {
        vec3 n = normalize(vNormal);
        if (dot(n, toCamera) < 0.0) n = -n;
        float ndl = max(dot(n, uToSun), 0.0);
        float shadow = SunShadow();
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        float smooth_ = 1.0 - vSurface.x;
        vec3 highlight = vec3(0.0);
#if SPECULAR
        if (smooth_ > 0.0) {
            vec3 h = normalize(normalize(toCamera) + uToSun);
            float shininess = mix(8.0, 160.0, smooth_ * smooth_);
            highlight = uSunColor * (smooth_ * smooth_ * 0.6 * pow(max(dot(n, h), 0.0), shininess) * ndl);
        }
#endif
        rgb = base.rgb * (ambient + uSunColor * (ndl * shadow)) + highlight * shadow;
    }
    if (uFog == 1) {
        float span = uFogRange.y - uFogRange.x;
        float d = length(toCamera);
        float f = span > 0.0 ? clamp((d - uFogRange.x) / span, 0.0, 1.0) : (d >= uFogRange.y ? 1.0 : 0.0);
        rgb = mix(rgb, uFogColor, f);
    }
    fragColor = vec4(rgb, base.a);
}
)";

// The low quality's scene: light worked out per vertex, since the sun is
// directional and the sky's light depends on the normal alone, so on a flat
// face it is the same at every corner and exact. A software renderer pays
// per pixel for every varying and every instruction, so each pixel only
// reads its colour (already lit), its texture and its fog. Fog goes by the
// depth along the view rather than the distance: the depth is linear across
// a triangle, so a floor made of one large quad still fogs right, and the
// pixel only clamps and blends.
const char* kVertexLitVertex = R"(
#ifndef TEXTURED
#define TEXTURED 1
#endif
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec4 uViewDepth;  // the view's forward direction and the camera's depth along it
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform int uUnlit;
uniform int uFog;
uniform vec2 uFogRange;
out vec4 vColor;
out float vFog;
#if TEXTURED
out vec2 vUv;
flat out float vLayer;
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec3 scale2 = max(vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                           dot(model[2].xyz, model[2].xyz)), vec3(1e-12));
    vec4 world = model * vec4(aPosition, 1.0);
    vec4 base = aColor * aTint;
    // A roughness below 0 marks an emissive surface: its own colour, unlit.
    if (uUnlit == 0 && aSurface.x >= 0.0) {
        vec3 n = normalize(mat3(model) * (aNormal / scale2));
        if (dot(n, uCameraPos - world.xyz) < 0.0) n = -n;
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        base.rgb *= ambient + uSunColor * max(dot(n, uToSun), 0.0);
    }
    vColor = base;
    // The fog's share before clamping, linear in the depth (a span of 0: all at once at its end).
    float depth = dot(uViewDepth.xyz, world.xyz) - uViewDepth.w;
    float span = uFogRange.y - uFogRange.x;
    vFog = uFog == 0 ? -1.0 : (span > 0.0 ? (depth - uFogRange.x) / span : (depth - uFogRange.y) * 1e4 + 1.0);
#if TEXTURED
    vUv = SurfaceUv(scale2);
    vLayer = aSurface.y;
#endif
    gl_Position = uViewProj * world;
}
)";

const char* kVertexLitFragment = R"(
#ifndef TEXTURED
#define TEXTURED 1
#endif
in vec4 vColor;
in float vFog;
#if TEXTURED
in vec2 vUv;
flat in float vLayer;
uniform sampler2DArray uTextures;
#endif
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#if TEXTURED
    c *= texture(uTextures, vec3(vUv, vLayer));
#endif
    fragColor = vec4(mix(c.rgb, uFogColor, clamp(vFog, 0.0, 1.0)), c.a);
}
)";

const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

const char* kShadowFragment = R"(
void main() {}
)";

// A grid of quads over the whole view at the far plane, made from the
// vertex number alone. The sky's gradient and the fog at the horizon change
// slowly across the view, so they are worked out at the grid's corners and
// only blended per pixel; the sun's disc and glow (SKY_SUN) need each
// pixel's own direction.
const char* kSkyVertex = R"(
#ifndef SKY_SUN
#define SKY_SUN 1
#endif
const int kColumns = 24;
const int kRows = 16;
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec2 uSunCos;  // cosine of the disc's edge, cosine of its inner rim
out vec3 vColor;
#if SKY_SUN
out vec3 vDirection;
#endif
void main() {
    int cell = gl_VertexID / 6;
    int corner = gl_VertexID - cell * 6;
    // Two triangles per cell: (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
    int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
    vec2 grid = vec2(float(cell % kColumns + cx) / float(kColumns), float(cell / kColumns + cy) / float(kRows));
    vec2 p = grid * 2.0 - 1.0;
    vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w - uCameraPos);
    float up = clamp(d.y, 0.0, 1.0);
    vec3 rgb = mix(uHorizon, uZenith, pow(up, 0.55));
    if (d.y < 0.0) rgb = mix(uHorizon, uHorizon * 0.82, clamp(-d.y * 3.0, 0.0, 1.0));
    if (uFog == 1) rgb = mix(rgb, uFogColor, 1.0 - smoothstep(0.0, 0.22, abs(d.y)));
#if SKY_SUN
    if (uSunCos.x < 1.0) {
        float c = max(dot(d, uToSun), 0.0);
        rgb += uSunColor * (0.25 * pow(c, 64.0) + 0.07 * pow(c, 8.0));
    }
    vDirection = d;
#endif
    vColor = rgb;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sun's disc over the gradient (its glow is wide enough for the grid).
const char* kSkyFragment = R"(
#ifndef SKY_SUN
#define SKY_SUN 1
#endif
in vec3 vColor;
#if SKY_SUN
in vec3 vDirection;
uniform vec3 uToSun;
uniform vec2 uSunCos;
#endif
out vec4 fragColor;
void main() {
    vec3 rgb = vColor;
#if SKY_SUN
    if (uSunCos.x < 1.0) {
        float disc = smoothstep(uSunCos.x, uSunCos.y, dot(normalize(vDirection), uToSun));
        rgb += (vec3(1.0, 0.98, 0.92) * 1.6 - rgb) * disc;
    }
#endif
    fragColor = vec4(rgb, 1.0);
}
)";

GLuint Compile(GLenum kind, const std::string& source, const char* name, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("the ") + name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader does not compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// The shared inputs go after the shader's own defines (TEXTURED, which the
// builder puts first) and before its body.
const char* WithSurfaceInputs(const char* body, std::string& kept) {
    if (kept.empty()) kept = std::string(kSurfaceVertexInputs) + body;
    return kept.c_str();
}

ShaderSources LitSceneShader() {
    static std::string vertex;
    return {WithSurfaceInputs(kLitVertex, vertex), kLitFragment};
}
ShaderSources VertexLitSceneShader() {
    static std::string vertex;
    return {WithSurfaceInputs(kVertexLitVertex, vertex), kVertexLitFragment};
}
ShaderSources ShadowDepthShader() { return {kShadowVertex, kShadowFragment}; }
ShaderSources SkyShader() { return {kSkyVertex, kSkyFragment}; }

GLuint BuildShaderProgram(const ShaderSources& sources, const std::string& prefix, const std::string& defines,
                          const char* name, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, prefix + defines + sources.vertex, name, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, prefix + defines + sources.fragment, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("the ") + name + " shaders do not link: " + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace sortie::frontend
