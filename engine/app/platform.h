#pragma once
// Where the desktop and a browser page differ for the window and the main loop. The desktop
// answers are in platform_desktop.cpp and the page's in platform_web.cpp; the build takes one.
// (The other seams: engine/core/beside.h for work beside the frames, engine/render/gl_dialect.h
// for GL and shaders, engine/prefs/store_sync.h for where the save is kept.)

#include <functional>

namespace engine::platform {

// The GL context the window asks for: OpenGL 3.3 core, or WebGL 2 on a page.
void SetContextAttributes();

// Calls frame() until it returns false, then done(). On a page the browser calls frame() once a
// displayed frame, so this returns at once and frame and done must own what they use.
void RunMainLoop(std::function<bool()> frame, std::function<void()> done);

// Whether the page's back gesture was made since the last call (never on the desktop, where
// Escape is the only back key; on a page Escape works too).
bool TakeBackRequest();

}  // namespace engine::platform
