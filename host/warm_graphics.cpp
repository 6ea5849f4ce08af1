#include "host/warm_graphics.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace tessary::host {

void warmGraphics()
{
    // The offscreen platform draws in software, and another chosen API has drivers of its own.
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return;
    // Choosing the surface's configuration is what loads the driver; the context makes sure of it.
    QOffscreenSurface surface;
    surface.setFormat(QSurfaceFormat::defaultFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (surface.isValid() && context.create() && context.makeCurrent(&surface))
        context.doneCurrent();
}

} // namespace tessary::host
