/*
 * Turns the program definitions delivered at login into what a document's head needs: its table,
 * key fields and select lists, cut out of SQL texts by small quote-aware scanners. Opening runs in
 * a fixed order, with definitions and packet size first, then the head, then its colour rows, so
 * that they are in place when the open events fire. From then on the head's own events drive the
 * work, stamping and filling records, checking them before a post, fetching packets and telling
 * the owner form of a new position. A separate check compares the rows of a detail level with
 * those the server permits, and relies on the key fields set while opening.
 */
#include "datalayer/BaseCD.h"

#include "datalayer/AuditFields.h"
#include "datalayer/DataSetRoutines.h"
#include "foundation/AlertLog.h"
#include "foundation/LibStrs.h"
#include "platform/com/OleObject.h"
#include "platform/core/StringUtils.h"
#include "platform/data/SqlText.h"

namespace kovi {

using platform::String;
using platform::TDataSet;

KOVI_REGISTER_CLASS(TdmBase);

namespace {

constexpr std::size_t npos = String::npos;

// The text with ASCII letters upper-cased outside quoted texts and names, so that keywords
// and names can be compared while the values of literals stay as written.
String UpperOutsideQuotes(const String& text) {
    // Each character is replaced in place, so the result has the length of the input and a
    // position found in it is valid in the original text too; SetDetailSelect depends on that.
    String upper = text;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (const std::size_t end = platform::QuotedEnd(upper, i); end != i) {
            // A quote that is never closed leaves the rest of the text as written.
            if (end == npos)
                break;
            i = end;
        } else {
            upper[i] = platform::AsciiUpper(upper[i]);
        }
    }
    return upper;
}

// The first occurrence of C outside quotes and parentheses.
std::size_t FindTopLevel(const String& text, char c) {
    // In "SELECT F(A,B), C" the comma inside the parentheses is met at depth 1 and passed over, so
    // the one before C is found. An unclosed quote ends the search with npos.
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::size_t end = platform::QuotedEnd(text, i); end != i) {
            if (end == npos)
                return npos;
            i = end;
        } else if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            --depth;
        } else if (depth == 0 && text[i] == c) {
            return i;
        }
    }
    return npos;
}

// The text without the keyword AS of its aliases (outside quotes), trimmed.
String DropAliasKeyword(const String& text) {
    String result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::size_t end = platform::QuotedEnd(text, i); end != i) {
            // An unclosed quote is copied through to the end of the text, so no " AS " inside it
            // is touched.
            const std::size_t stop = end == npos ? text.size() - 1 : end;
            result += text.substr(i, stop - i + 1);
            i = stop;
        } else if (text.compare(i, 4, " AS ") == 0) {
            // One blank stands for the four characters, and the loop's own step completes the
            // skip: "B AS X" becomes "B X". The match is case-sensitive, so the text must already
            // be upper-cased.
            result += ' ';
            i += 3;
        } else {
            result += text[i];
        }
    }
    return platform::Trim(result);
}

// The text after its first top-level ",", or nothing without one.
String WithoutFirstColumn(const String& text) {
    const std::size_t comma = FindTopLevel(text, ',');
    return comma == npos ? String() : text.substr(comma + 1);
}

// The key text of a row as the base-data check compares it: the texts of the key fields, each
// padded with blanks to its field's size, joined by "-".
String BaseDataKeyText(const TDataSet& dataSet, const std::vector<String>& keyFields) {
    String text;
    for (std::size_t i = 0; i < keyFields.size(); ++i) {
        // The padding makes keys comparable with the server's: values "A1" and "7" in fields of
        // sizes 4 and 3 give "A1  -7  ". A change to the width or the separator would make
        // permitted rows look refused.
        const platform::TField* field = dataSet.FieldByName(keyFields[i]);
        text += (i == 0 ? "" : "-") + PadRightStr(field->AsString(), field->Size());
    }
    return text;
}

std::size_t SkipBlanks(const String& text, std::size_t at) {
    while (at < text.size() && platform::IsAsciiSpace(text[at]))
        ++at;
    return at;
}

} // namespace

// The module owns the four components. Automatic fetching is off, so further head packets come
// through the scroll handler; the packet size of 20 holds only until OpenDocument sets the
// brokers' value.
TdmBase::TdmBase(platform::TComponent* owner)
    : TdmRadical(owner), cdsMain(platform::NewComponent<platform::TwwClientDataSet>(this)),
      dsMain(platform::NewComponent<platform::TwwDataSource>(this)),
      cdsMainColor(platform::NewComponent<platform::TwwClientDataSet>(this)),
      dsMainColor(platform::NewComponent<platform::TwwDataSource>(this)) {
    cdsMain->SetName("cdsMain");
    cdsMain->SetRemoteServer(MIDAS);
    cdsMain->SetPacketRecords(20);
    cdsMain->SetFetchOnDemand(false);
    cdsMain->SetValidateWithMask(true);
    cdsMain->BeforeOpen = platform::TDataSetNotifyEvent(this, &TdmBase::cdsMainBeforeOpen);
    cdsMain->AfterOpen = platform::TDataSetNotifyEvent(this, &TdmBase::cdsMainAfterOpen);
    cdsMain->AfterEdit = platform::TDataSetNotifyEvent(this, &TdmBase::cdsMainAfterEdit);
    cdsMain->BeforePost = platform::TDataSetNotifyEvent(this, &TdmBase::cdsMainBeforePost);
    cdsMain->BeforeScroll = platform::TDataSetNotifyEvent(this, &TdmBase::cdsMainBeforeScroll);
    cdsMain->AfterScroll = platform::TDataSetNotifyEvent(this, &TdmBase::cdsMainAfterScroll);
    cdsMain->OnNewRecord = platform::TDataSetNotifyEvent(this, &TdmBase::cdsMainNewRecord);
    dsMain->SetName("dsMain");
    dsMain->SetDataSet(cdsMain);
    cdsMainColor->SetName("cdsMainColor");
    cdsMainColor->SetRemoteServer(MIDAS);
    cdsMainColor->SetPacketRecords(20);
    cdsMainColor->SetFetchOnDemand(false);
    cdsMainColor->SetValidateWithMask(true);
    dsMainColor->SetName("dsMainColor");
    OnCreate = platform::TNotifyEvent(this, &TdmBase::DataModuleCreate);
    OnDestroy = platform::TNotifyEvent(this, &TdmBase::DataModuleDestroy);
}

TdmBase::~TdmBase() = default;

void TdmBase::DescribeClass(platform::TClassBuilder<TdmBase>& c) {
    c.Method("DataModuleCreate", &TdmBase::DataModuleCreate);
    c.Method("DataModuleDestroy", &TdmBase::DataModuleDestroy);
    c.Method("cdsMainNewRecord", &TdmBase::cdsMainNewRecord);
    c.Method("cdsMainAfterEdit", &TdmBase::cdsMainAfterEdit);
    c.Method("cdsMainBeforePost", &TdmBase::cdsMainBeforePost);
    c.Method("cdsMainBeforeScroll", &TdmBase::cdsMainBeforeScroll);
    c.Method("cdsMainAfterScroll", &TdmBase::cdsMainAfterScroll);
    c.Method("cdsMainBeforeOpen", &TdmBase::cdsMainBeforeOpen);
    c.Method("cdsMainAfterOpen", &TdmBase::cdsMainAfterOpen);
}

void TdmBase::DataModuleCreate(platform::TObject* sender) {
    inherited::DataModuleCreate(sender);
    FetchOnScroll = true;
}

void TdmBase::DataModuleDestroy(platform::TObject* sender) {
    // Data sets are closed before the connection they use, and the inherited teardown comes last,
    // while this level's components still exist.
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* dataSet = dynamic_cast<TDataSet*>(Components(i)))
            dataSet->Close();
    }
    if (MIDAS->Connected())
        MIDAS->Close();
    inherited::DataModuleDestroy(sender);
}

bool TdmBase::IsLocalServer() {
    return IsLocalHostAddr(MIDAS->Address());
}

// ---- Program definitions ---------------------------------------------------------------------

void TdmBase::SetKeyFields(const String& keys) {
    if (!platform::SameText(keys, KeyFields))
        KeyFields = keys;
}

void TdmBase::SetMainSelect(const String& select) {
    // The columns end at the top-level FROM, so a comma of the tables is never taken for one
    // of the columns.
    const String upper = UpperOutsideQuotes(select);
    const String columns = upper.substr(0, platform::FindTopLevelKeyword(upper, "FROM"));
    // The alias keyword is dropped after the cut: "select A, B as X from T, U" gives "B X". A text
    // with a single column gives an empty list.
    MainSelectList = DropAliasKeyword(platform::Trim(WithoutFirstColumn(columns)));
}

void TdmBase::SetDetailSelect(const String& select) {
    const String upper = UpperOutsideQuotes(select);
    std::size_t from = platform::FindTopLevelKeyword(upper, "FROM");
    if (from == npos)
        from = upper.size();
    // Trimming comes before the first column is removed, so the blank after its comma stays:
    // "select A, B from D" gives " B". Without a FROM the whole text counts as columns and there
    // is no join text.
    DetailSelectList = WithoutFirstColumn(DropAliasKeyword(platform::Trim(upper.substr(0, from))));
    DetailJoinText.clear();
    if (from == upper.size())
        return;
    // The tables after FROM, trimmed; positions stay those of Select.
    const std::size_t start = SkipBlanks(upper, from + 4);
    std::size_t end = upper.size();
    while (end > start && platform::IsAsciiSpace(upper[end - 1]))
        --end;
    // Only the tail is cut off, not the head, so that positions in this text still match those in
    // the select text.
    const String tables = upper.substr(0, end);
    std::size_t join = npos;
    // npos is the largest value, so the minimum is the earliest keyword found, and stays npos when
    // none of the three occurs.
    for (const char* keyword : {"LEFT", "RIGHT", "INNER"})
        join = std::min(join, platform::FindTopLevelKeyword(tables, keyword, start));
    if (join == npos)
        return;
    const std::size_t where = platform::FindTopLevelKeyword(tables, "WHERE", join);
    const std::size_t stop = where == npos ? end : where;
    // Cut from the select text itself, so names keep their case: "select A, B from D left join T
    // on D.K=T.K where D.X=1" gives " left join T on D.K=T.K ", with the blank before WHERE
    // included.
    DetailJoinText = " " + select.substr(join, stop - join);
}

// Works in two steps: the server first counts the permitted rows under the parent, and only when
// that count differs from the local one are the keys compared row by row. With no active data set,
// no rows or no brokers there is nothing to check and the answer is true.
bool TdmBase::CheckBaseDataRights(TDataSet* dataSet, const String& prefix, String& refusedKeys) {
    refusedKeys.clear();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty() || !Brokers())
        return true;
    // The definitions are looked up by level: "D11" becomes "D11_" and reads "D11_KEY", while a
    // prefix that already has an underscore is used as it is.
    const String level = prefix.find('_') == npos ? prefix + "_" : prefix;
    const String names = Brokers()->GetServerData(level + "KEY");
    // The condition of the rows' parent: a detail of the body lies under the current body row,
    // every other level under the current head.
    String condition;
    if (level.starts_with('F')) {
        const platform::TDataSetField* parent = dataSet->DataSetField();
        BuildKeyCondition(parent ? parent->DataSet() : nullptr, Brokers()->GetServerData("D11_KEY"),
                          condition, Brokers()->GetServerData("D11_TABLE"), names);
    } else {
        BuildKeyCondition(cdsMain, KeyFields, condition, Brokers()->GetServerData(level + "TABLE"),
                          names);
    }
    const int rowCount = dataSet->RecordCount();
    Variant answer;
    try {
        answer = platform::OleObject(AppServer).Call(
            "GetBaseLimitedRecs", {Variant(level), Variant(condition), Variant(rowCount)});
    } catch (const std::exception& error) {
        // A server that cannot tell does not stop the user.
        WriteAlertLog(OwnerForm().GetProgramID(),
                      String("BaseCD-876(对单身或子单身加基础数据权限时出错):") + error.what(),
                      "D");
        return true;
    }
    bool allowed = true;
    try {
        if (answer.IsEmpty() || answer.IsNull())
            return true;
        // Element 0 is the number of permitted rows and element 1 the list of their keys. With 5
        // rows here, 0 refuses all, 5 or a negative number allows all, and 3 leads to the walk
        // below.
        const Int64 permitted = answer[0].AsInt64();
        if (permitted == 0) {
            refusedKeys = "ALL";
            return false;
        }
        if (permitted < 0 || permitted == rowCount)
            return true;
        // Set before the keys are read, so an error from here on is logged but the answer stays a
        // refusal; an error before this line leaves it true.
        allowed = false;
        std::vector<String> permittedKeys;
        const Variant& keys = answer[1];
        for (int i = platform::VarArrayLowBound(keys, 1); i <= platform::VarArrayHighBound(keys, 1);
             ++i)
            permittedKeys.push_back(platform::VarToStr(keys[i]));
        std::vector<String> keyFields;
        // The definition may qualify its names, but fields are found by the bare name: "D.ITEM"
        // becomes "ITEM".
        for (const String& name : platform::SplitAndTrim(names, ','))
            keyFields.push_back(name.substr(name.find('.') == npos ? 0 : name.find('.') + 1));
        const TControlsDisabled disabled(*dataSet);
        // Starts as the current row and is replaced by the first refused one, where the user is
        // then placed.
        platform::TBookmark stay = dataSet->GetBookmark();
        int collected = 0;
        // Stops after four refused rows, which keeps the message short; rows behind the fourth are
        // not examined.
        for (dataSet->First(); !dataSet->Eof() && collected < 4; dataSet->Next()) {
            const String key = BaseDataKeyText(*dataSet, keyFields);
            const bool known = std::any_of(permittedKeys.begin(), permittedKeys.end(),
                                           [&key](const String& permittedKey) {
                                               return platform::SameText(permittedKey, key);
                                           });
            if (known)
                continue;
            if (collected++ == 0)
                stay = dataSet->GetBookmark();
            refusedKeys += (refusedKeys.empty() ? "" : ";") + key;
        }
        if (collected == 4)
            refusedKeys += ";...";
        if (dataSet->BookmarkValid(stay))
            dataSet->GotoBookmark(stay);
    } catch (const std::exception& error) {
        WriteAlertLog(OwnerForm().GetProgramID(),
                      String("BaseCD-876(解读对单身或子单身加基础数据权限的结果时出错):") +
                          error.what(),
                      "D");
    }
    return allowed;
}

// ---- Opening ---------------------------------------------------------------------------------

bool TdmBase::OpenDocument() {
    if (!Brokers())
        throw platform::EInvalidOperation("The document opens with the form's brokers");
    // Must precede the open, since the packet size decides how many rows the first fetch brings.
    cdsMain->SetPacketRecords(Brokers()->MaxRecord());
    TableName = Brokers()->GetServerData("M11_TABLE");
    SetKeyFields(Brokers()->GetServerData("M11_KEY"));
    if (Brokers()->GetSysParam("SYS150").starts_with('Y')) {
        SetMainSelect(Brokers()->GetServerData("M11_SELECT"));
        SetDetailSelect(Brokers()->GetServerData("D11_SELECT"));
    }
    // The open events run inside this call, so RecordTotal is already set when it returns.
    cdsMain->Open();
    LabelAuditFields(cdsMain);
    // Taken before the colour rows are tried, so their failure cannot change the result.
    const bool opened = cdsMain->Active();
    try {
        cdsMainColor->SetPacketRecords(cdsMain->PacketRecords());
        cdsMainColor->SetRemoteServer(MIDAS);
        cdsMainColor->SetProviderName("pvdColor");
        cdsMainColor->Open();
    } catch (const platform::Exception&) {
        // Without colour rows the colour rules find nothing; the document is open.
    }
    return opened;
}

void TdmBase::ShowAuditColumns(bool show) {
    ShowAuditFields(cdsMain, show);
}

// ---- Events of the head ----------------------------------------------------------------------

void TdmBase::cdsMainNewRecord(TDataSet* dataSet) {
    // Stamps and defaults come first; the null fields are filled last, so that they are judged
    // after those values are in place.
    StampAuditFields(dataSet);
    NewRecordDefaults();
    FillNullFields(dataSet);
}

void TdmBase::cdsMainAfterEdit(TDataSet* dataSet) {
    // In any other document mode this handler leaves the audit fields as they are.
    if (OwnerForm().DocumentMode() == 1)
        StampAuditFields(dataSet);
}

void TdmBase::cdsMainBeforePost(TDataSet* dataSet) {
    if (!OwnerForm().ValidateRequired(dataSet))
        platform::Abort();
}

void TdmBase::cdsMainBeforeScroll(TDataSet* /*dataSet*/) {
    // Code that walks the head without wanting more rows loaded can switch this off for the
    // duration and must then restore it.
    if (FetchOnScroll)
        FetchPacketAtEnd(cdsMain, dsMain);
}

void TdmBase::cdsMainAfterScroll(TDataSet* dataSet) {
    // Scrolling never fails because of the form; what the form raised is kept in the log.
    try {
        OwnerForm().RecordChanged(dataSet);
    } catch (const platform::Exception& error) {
        WriteAlertLog("BaseCD", "RecordChanged: " + error.Message, "D");
    }
}

void TdmBase::cdsMainBeforeOpen(TDataSet* /*dataSet*/) {
}

void TdmBase::cdsMainAfterOpen(TDataSet* /*dataSet*/) {
    // Asked once per open, because the head itself holds only the packets fetched so far: with 500
    // matching rows and packets of 20 it starts with 20. An error of the call is not caught here
    // and reaches the caller of the open.
    RecordTotal = platform::OleObject(AppServer).Call("GetRecCount").AsInteger();
}

} // namespace kovi
