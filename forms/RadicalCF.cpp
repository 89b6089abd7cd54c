#include "forms/RadicalCF.h"

#include "platform/com/OleObject.h"
#include "platform/core/StringUtils.h"

#include <cctype>
#include <filesystem>

namespace kovi {

using platform::String;
using platform::Variant;

TfrmRadical::TfrmRadical(platform::TComponent* owner) : platform::TForm(owner) {
    SetPosition(platform::poScreenCenter);
}

String TfrmRadical::ProgramIDOf(const String& moduleFileName) {
    const String name = std::filesystem::path(moduleFileName).filename().string();
    const std::size_t dot = name.find('.');
    if (dot == String::npos)
        return {};
    const std::size_t lastDigit = name.find_last_of("0123456789", dot);
    if (lastDigit == String::npos)
        return {};
    String id = name.substr(0, lastDigit + 1);
    for (char& c : id)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

String TfrmRadical::GetProgramID() const { return ProgramIDOf(ModuleFileName); }

bool TfrmRadical::Initialize(const Variant& Params) {
    Hide();
    const int high = platform::VarArrayHighBound(Params, 1);
    HostStartData = high >= 4 ? Params[4] : Variant();
    try {
        HostProductCode = platform::OleObject(workManager_).Call("ProductID").AsInteger();
    } catch (const platform::Exception&) {
        HostProductCode = 3;
    }
    identity_.UserID = platform::VarToStr(Params[0]);
    identity_.CompanyID = platform::VarToStr(Params[1]);
    dataBase_ = platform::VarToStr(Params[2]);
    identity_.ProgramID = GetProgramID();
    if (identity_.ProgramName.empty())
        identity_.ProgramName = identity_.ProgramID;
    HostWindow = high >= 3 ? static_cast<platform::HWND>(Params[3].AsInt64()) : 0;
    return true;
}

} // namespace kovi
