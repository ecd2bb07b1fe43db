#pragma once
// The scene's shader programs. Each source is written once, without its
// version line: the desktop build puts "#version 330 core" in front and a
// phone build puts "#version 300 es" and its precision lines in front
// (kGlesPrefix), so the same text runs on both. Quality settings come in as
// #define lines after the prefix.
#include <string>

#include "frontend/Gl.h"

namespace sortie::frontend {

inline constexpr const char* kDesktopPrefix = "#version 330 core\n";
inline constexpr const char* kGlesPrefix =
    "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\nprecision mediump sampler2DArray;\n";

// Vertex attribute slots shared by the meshes, the instance buffer and the shaders.
enum SceneAttribute : GLuint {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrColor = 2,     // per vertex (lines); shapes leave it at white
    kAttrTexCoord = 3,
    kAttrModel = 4,     // four columns, 4 ... 7, one per instance
    kAttrTint = 8,      // per instance: base colour
    kAttrSurface = 9,   // per instance: roughness, texture layer, texture scale u, v
};

struct ShaderSources {
    const char* vertex;
    const char* fragment;
};
ShaderSources LitSceneShader();   // the main pass: materials lit by sun and sky, shadowed and fogged
ShaderSources VertexLitSceneShader();  // the same lit per vertex, unshadowed, fogged by depth (low quality)
ShaderSources ShadowDepthShader();  // the sun's depth pass
ShaderSources SkyShader();        // the gradient sky with its sun, behind everything drawn
inline constexpr int kSkyGridVertices = 24 * 16 * 6;  // what SkyShader draws, from the vertex number alone

// Compiles and links `sources` behind `prefix` and `defines`; 0 with `error` set when it fails.
GLuint BuildShaderProgram(const ShaderSources& sources, const std::string& prefix, const std::string& defines,
                          const char* name, std::string& error);

}  // namespace sortie::frontend
