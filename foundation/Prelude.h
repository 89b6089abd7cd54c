// The platform's names that the module writes unqualified, brought into namespace kovi here and
// nowhere else: module headers include this instead of declaring names of their own with
// `using`. The classes are only declared, so including it costs nothing; a unit that uses one
// includes the platform header that defines it.
#pragma once

#include "platform/core/Types.h"

#include <cstdint>

namespace platform {
class Exception;
class TComponent;
class TDataSet;
class TDataSource;
class TField;
class TMethod;
class TObject;
class TStrings;
class TWinControl;
class Variant;
class XmlDocument;
class XmlNode;
enum TColor : std::int32_t;
} // namespace platform

namespace kovi {

using platform::AnsiBytes;
using platform::Byte;
using platform::Int64;
using platform::String;
using platform::TDateTime;
using platform::Word;

using platform::Exception;
using platform::TColor;
using platform::TComponent;
using platform::TDataSet;
using platform::TDataSource;
using platform::TField;
using platform::TMethod;
using platform::TObject;
using platform::TStrings;
using platform::TWinControl;
using platform::Variant;
using platform::XmlDocument;
using platform::XmlNode;

} // namespace kovi
