#include "controls/LookupRequest.h"

namespace kovi {

platform::LPARAM ControlParam(platform::TWinControl& control) {
    return reinterpret_cast<platform::LPARAM>(static_cast<platform::TObject*>(&control));
}

platform::TWinControl* ControlOfParam(platform::LPARAM param) {
    return dynamic_cast<platform::TWinControl*>(reinterpret_cast<platform::TObject*>(param));
}

bool SendLookupRequest(platform::TWinControl& control) {
    auto* const form = dynamic_cast<platform::TWinControl*>(control.Owner());
    if (form == nullptr)
        return false;
    platform::SendMessage(form->Handle(), WM_F2ACTION, 0, ControlParam(control));
    return true;
}

void RequestLookupFor(platform::TWinControl& control) {
    if (control.CanFocus())
        control.SetFocus();
    if (control.Focused())
        SendLookupRequest(control);
}

} // namespace kovi
