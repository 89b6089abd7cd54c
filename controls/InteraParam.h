// What a document form tells the lookup combo about the lookup window the combo is to open:
// the lookup request the form's F2 action made, and the form's date layout, field-group rights,
// fast-input option, text conversions, caption and code page.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/Variant.h"

#include <functional>

namespace kovi {

class TInteraParam {
public:
    // The captured lookup request: 14 values (table code, query code, the caller's parameters,
    // 1, the current text, database, host product code, three reference fields, BaseLimited,
    // two empty values and "9").
    void SetFF2OpenParam(const platform::Variant& request) { openParam_ = request; }
    const platform::Variant& FF2OpenParam() const { return openParam_; }

    int DateLayout = 1;
    platform::String DateSeparator;
    // The user may change the fields of group A (B), fully or read-only.
    bool FieldGroupA = false;
    bool FieldGroupB = false;
    bool FastInputEnabled = false;
    // The form's conversions of a text in place: for display, and for the database.
    std::function<void(platform::String&)> ConvertUIText;
    std::function<void(platform::String&)> ConvertDataText;
    platform::String Caption;
    platform::String UICodePage;

private:
    platform::Variant openParam_;
};

} // namespace kovi
