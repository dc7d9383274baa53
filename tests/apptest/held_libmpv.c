/* libmpv whose load waits for the test: a shared object that the lookup of libmpv takes for
 * libmpv (it defines mpv_client_api_version), whose every other function is the system's libmpv
 * (a library it needs), and which, while it is being loaded, holds until the test lets it go.
 *
 *   LIBMPV_LIBRARY_PATH=<this file> ZELVO_HELD_LIBMPV_GATE=<a FIFO the test made>
 *
 * The load blocks in opening the FIFO for reading until the test opens it for writing, and then
 * reads up to its end. Without ZELVO_HELD_LIBMPV_GATE it loads at once. The hold is inside the
 * dynamic loader: whatever else in the program loads a library meanwhile waits for it as well
 * (Mesa's llvmpipe does for each shader it compiles; softpipe does not). */
#include <mpv/client.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void holdUntilReleased(void)
{
    const char *gate = getenv("ZELVO_HELD_LIBMPV_GATE");
    if (!gate || !*gate)
        return;
    const int fd = open(gate, O_RDONLY);
    if (fd < 0)
        return;
    char byte;
    while (read(fd, &byte, 1) > 0) {
    }
    close(fd);
}

/* The one function of its own: the system's libmpv answers every other call. */
unsigned long mpv_client_api_version(void)
{
    return MPV_CLIENT_API_VERSION;
}
