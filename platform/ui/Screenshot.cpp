/*
 * Renders a control's Qt widget to an image and can write that image as a PNG file.
 */
#include "platform/ui/Screenshot.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/Controls.h"

#include <QPixmap>
#include <QWidget>

namespace platform {

QImage GrabControl(TWinControl& control) {
    QWidget* widget = control.Widget();
    // Without a widget the image is null, which SaveScreenshot reports with the same exception as
    // a failed write.
    if (!widget)
        return {};
    widget->ensurePolished();
    return widget->grab().toImage();
}

void SaveScreenshot(TWinControl& control, const String& fileName) {
    const QImage image = GrabControl(control);
    if (image.isNull() || !image.save(QString::fromStdString(fileName), "PNG"))
        throw EInOutError("Cannot write the screenshot " + fileName);
}

} // namespace platform
