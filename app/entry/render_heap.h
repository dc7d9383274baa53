#pragma once

class QQuickWindow;

// The memory the window's render thread takes for its textures, in huge pages where the system
// gives them.
//
// llvmpipe (OpenGL without a graphics card) clears every texture it makes, on the render thread;
// the first frame with a picture makes Qt's picture atlas, 8 MiB for a window of 1280 × 800. Each
// fresh 4 KiB page costs a page fault, and on virtual machines that back the guest's memory lazily
// such faults cost tens of microseconds each: some 55 ms for the atlas alone, in the frame before
// the first screen's. A 2 MiB page costs about one fault. The first screen's other textures (the
// pictures too large for the atlas, the glyph caches) and llvmpipe's own storage come from the same
// heap. The price is some 9 MiB more resident at the home, as partly used 2 MiB pages are whole.
namespace render_heap {

// Allocations up to `arenaBlockLimit` come from the threads' heaps rather than from a mapping of
// their own each (glibc raises its limit to that anyway once a block of that size has been freed),
// and the render thread's heap, once its scene graph is initialised, asks for huge pages over the
// next `hugeBytes` it will hand out (one block below the limit, which glibc caps at half of a
// thread heap's 64 MiB). Nothing is touched ahead: only what is used is resident.
// Call before the window is first shown; does nothing where the C library or the kernel cannot.
void prepare(QQuickWindow *window);

inline constexpr unsigned long arenaBlockLimit = 32ul << 20;
inline constexpr unsigned long hugeBytes = 30ul << 20;
static_assert(hugeBytes < arenaBlockLimit, "the advised block must come from the thread's heap");

}   // namespace render_heap
