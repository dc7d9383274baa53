#pragma once
// The player's windows draw flat layers in their order (the picture, the danmaku page's frames, the
// controls, the title bar, a dialog): Qt Quick's renderer can order them without a depth buffer, and
// nothing in them is clipped to a turned shape, which would need a stencil buffer. Their surfaces
// therefore get neither: llvmpipe keeps four bytes a pixel for one (2 MiB for a window of 960 x 540,
// 8 MiB for one of 1920 x 1080), which the player held while playing for nothing.

namespace player_graphics {

// Before the first window or OpenGL context is made, and before any thread reads the environment
// (the renderer reads QSG_NO_DEPTH_BUFFER): surfaces without depth and stencil buffers from now on,
// and Qt Quick's renderer ordering the layers it draws without one.
void useFlatSurfaces();

}   // namespace player_graphics
