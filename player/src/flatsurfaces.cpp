#include "flatsurfaces.h"

#include <QSurfaceFormat>
#include <QtGlobal>

namespace player_graphics {

void useFlatSurfaces()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    QSurfaceFormat::setDefaultFormat(format);
    // Drawn with the depth test on but no depth buffer, the opaque layers would come out in the
    // renderer's front-to-back order, the hindmost over all.
    qputenv("QSG_NO_DEPTH_BUFFER", "1");
}

}   // namespace player_graphics
