// Internal: our UTF-8 texts to Qt's and back.
#pragma once

#include "platform/core/Types.h"

#include <QString>

namespace platform::ui_detail {

inline QString ToQString(const String& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline String FromQString(const QString& s) {
    return s.toStdString();
}

} // namespace platform::ui_detail
