#include "program/Kovi27CF.h"

#include "platform/com/OleObject.h"
#include "platform/ui/StdCtrls.h"

namespace kovi {

using platform::OleObject;
using platform::String;
using platform::Variant;

TfrmKovi27::TfrmKovi27(platform::TComponent* owner)
    : TfrmRadical(owner), info_(new platform::TLabel(this)) {
    VersionText = "900102";
    SetCaption("报表格式录入作业");
    SetBounds(0, 0, 640, 240);
    info_->SetParent(this);
    info_->SetBounds(16, 16, 600, 200);
    info_->SetWordWrap(true);
}

bool TfrmKovi27::Initialize(const Variant& Params) {
    if (!TfrmRadical::Initialize(Params))
        return false;
    const String caption = ReadProgramCaption();
    if (!caption.empty()) {
        SetProgramName(caption);
        SetCaption(caption + "[" + ReadSystemParameter("QMC002") + "]");
    }
    const TConnectionInfo info = ConnectionInfo();
    info_->SetCaption("程序: " + info.ProgramID + " " + info.ProgramName + "\n用户: " + info.UserID +
                      "\n公司: " + info.CompanyID + "\n数据库: " + DataBase() + "\n版本: " +
                      VersionText);
    return true;
}

String TfrmKovi27::ReadProgramCaption() const {
    try {
        const OleObject validator(OleObject(WorkManager()).Call("Com_Validator"));
        std::vector<Variant> args{"ADMMB", "06", DataBase(),
                                  platform::VarArrayOf({GetProgramID(), DataBase()}), Variant()};
        if (validator.Call("CheckValue", args).AsBoolean() && args[4].IsArray())
            return platform::VarToStr(args[4][0]);
    } catch (const platform::Exception&) {
    }
    return {};
}

String TfrmKovi27::ReadSystemParameter(const String& name) const {
    try {
        const OleObject counter(OleObject(WorkManager()).Call("Com_Counter"));
        const Variant table = counter.Call("GetSysInfo", {ConnectionInfo().CompanyID});
        const int high = platform::VarArrayHighBound(table, 2);
        for (int column = platform::VarArrayLowBound(table, 2); column <= high; ++column) {
            if (platform::VarToStr(table.Element({0, column})) == name)
                return platform::VarToStr(table.Element({1, column}));
        }
    } catch (const platform::Exception&) {
    }
    return {};
}

} // namespace kovi
