// What a data module asks of the form that owns it: message boxes, the conversion of texts for
// display and back, the document mode, the required-field check, the notice of a scroll, the
// program identifier and the language texts of its classes.
//
// The document form implements this interface; the data module finds it on its owner. Every
// operation has a default that stands for an owner without these settings (a message box of
// the platform's dialogs, no conversion, no program identifier, the built-in texts), so a data
// module also works under an owner that is not a form, as in tools and tests.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/Variant.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Dialogs.h"

namespace kovi {

class IDataModuleOwner {
public:
    virtual ~IDataModuleOwner() = default;

    // Shows Text in a message box of the given kind and buttons; the modal result of the
    // chosen button.
    virtual platform::TModalResult ShowFormMessage(const platform::String& text,
                                                   platform::TMsgDlgType dialogType,
                                                   platform::TMsgDlgButtons buttons) {
        return platform::MessageDlg(text, dialogType, buttons, 0);
    }
    // A text (or a variant holding texts) converted for display, and back from display.
    virtual platform::Variant ConvertUIText(const platform::Variant& value) const { return value; }
    virtual platform::Variant UnconvertUIText(const platform::Variant& value) const {
        return value;
    }
    // The document mode: 0 browse, 1 edit, 2 insert.
    virtual int DocumentMode() const { return 0; }
    // Whether the record of DataSet holds every required field; false after the owner told
    // the user which one is missing.
    virtual bool ValidateRequired(platform::TDataSet* /*dataSet*/) { return true; }
    // The head data set moved to another record.
    virtual void RecordChanged(platform::TDataSet* /*dataSet*/) {}
    // The running program's identifier ("KOVI27"); empty when the owner does not know it.
    virtual platform::String GetProgramID() const { return {}; }
    // The language text of Key for the class ClassName, DefaultText when the language files
    // hold none.
    virtual platform::String GetLangText(const platform::String& /*className*/,
                                         const platform::String& /*key*/,
                                         const platform::String& defaultText) const {
        return defaultText;
    }
};

} // namespace kovi
