#pragma once
// OpenGL 3.3 core entry points. The GL vendor library exports every core
// function, so no loader is needed; the context comes from SDL.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
