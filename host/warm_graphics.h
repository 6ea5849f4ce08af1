#pragma once

namespace tessary::host {

// Loads, on the calling thread, the OpenGL driver the window will draw with, by making a context
// current once on a small offscreen surface. With a software driver (llvmpipe) that load is tens
// of milliseconds; done while the QML types are read, it is out of the making of the window.
// Does nothing where the scene graph does not draw with OpenGL.
void warmGraphics();

} // namespace tessary::host
