// The platform's names that the app server writes unqualified, brought into kovi::appserver here
// and nowhere else: its headers include this instead of declaring names of their own with
// `using`.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"
#include "platform/core/Types.h"
#include "platform/data/SqlText.h"

namespace kovi::appserver {

using platform::Int64;
using platform::String;

using platform::EDatabaseError;
using platform::EInOutError;
using platform::EOleError;

using platform::FindTopLevelKeyword;
using platform::IsIdentifier;
using platform::QuotedEnd;
using platform::QuoteIdentifier;
using platform::SameText;

} // namespace kovi::appserver
