#pragma once
// The GL dialect the back end speaks: OpenGL 3.3 core on the desktop, WebGL 2 (GLES 3.0 less
// texture swizzles and sample counts) on a page. This is the one place the two differ: the
// headers, the line every shader starts with, and the two features a page lacks.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#define GL_SAMPLES_PASSED 0x8914  // named by the desktop's counting code, never sent (kSampleCounts)
#else
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>
#endif

namespace engine::gl_dialect {

#ifdef __EMSCRIPTEN__
// GLES shaders name their precision; the highest keeps the desktop's results.
inline constexpr const char* kShaderPrelude =
    "#version 300 es\n"
    "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\nprecision highp sampler2DShadow;\n";
// No swizzle: a one-byte image goes up as luminance and alpha, white with that alpha.
inline constexpr bool kTextureSwizzle = false;
// No query counts the samples passed (only whether any did).
inline constexpr bool kSampleCounts = false;
#else
inline constexpr const char* kShaderPrelude = "#version 330 core\n";
inline constexpr bool kTextureSwizzle = true;
inline constexpr bool kSampleCounts = true;
#endif

}  // namespace engine::gl_dialect
