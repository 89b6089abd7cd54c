#include "program/Kovi27CF.h"

#include "platform/ui/StdCtrls.h"
#include "program/Kovi27CD.h"

#include <utility>

namespace kovi {

using platform::String;
using platform::Variant;

TfrmKovi27::TfrmKovi27(platform::TComponent* owner)
    : TfrmRadical(owner), info_(platform::NewComponent<platform::TLabel>(this)) {
    VersionText = "900102";
    SetCaption("报表格式录入作业");
    SetBounds(0, 0, 640, 240);
    info_->SetParent(this);
    info_->SetBounds(16, 16, 600, 200);
    info_->SetWordWrap(true);
}

const platform::TClass* TfrmKovi27::DataModuleClass() const {
    return TdmKovi27::StaticClass();
}

bool TfrmKovi27::Initialize(const Variant& Params) {
    if (!TfrmRadical::Initialize(Params))
        return false;
    const TConnectionInfo info = ConnectionInfo();
    const TdmRadical* const dataModule = DocumentDataModule();
    const bool loggedIn = dataModule != nullptr && dataModule->LoginAccepted();
    info_->SetCaption("程序: " + info.ProgramID + " " + info.ProgramName +
                      "\n用户: " + info.UserID + " (" + Brokers().UserGroup +
                      ")\n公司: " + info.CompanyID + "\n数据库: " + DataBase() +
                      "\n版本: " + VersionText + "\n登录: " + (loggedIn ? "已接受" : "被拒绝") +
                      "\n权限: " + GrantedFunctions());
    return true;
}

String TfrmKovi27::GrantedFunctions() const {
    static const std::pair<int, const char*> functions[] = {
        {RightElement::Add, "新增"},           {RightElement::Query, "查询"},
        {RightElement::Edit, "修改"},          {RightElement::Delete, "删除"},
        {RightElement::Print, "打印"},         {RightElement::Confirm, "确认"},
        {RightElement::Unconfirm, "取消确认"}, {RightElement::Invalidate, "作废"},
    };
    String granted;
    for (const auto& [element, name] : functions) {
        if (HoldsRight(element))
            granted += (granted.empty() ? "" : " ") + String(name);
    }
    return granted.empty() ? "无" : granted;
}

} // namespace kovi
