// Handing documents to the electronic sign-off product and links to the message centre.
#include "datalayer/Brokers.h"
#include "datalayer/HostArrays.h"
#include "platform/com/OleFactory.h"
#include "platform/com/OleObject.h"

namespace kovi {

using namespace platform;

namespace {

// The counter's answers to a queued sign-off job.
constexpr int JobQueued = 0, JobRefused = 1, JobRefusedOther = 2;

constexpr const char* SignOffSenderClass = "QMCPagerC.Class1";
constexpr const char* MessageCentreProgram = "RBUN44";

// A one-dimensional array counted from 0 with Count elements.
bool IsZeroBasedArray(const Variant& value, int count) {
    // The tests run left to right and stop at the first failure, so the bound of dimension 1 is
    // read only once the value is known to be an array with one dimension.
    return value.IsArray() && VarArrayDimCount(value) == 1 && VarArrayLowBound(value, 1) == 0 &&
           ItemCount(value) == count;
}

} // namespace

bool TBrokers::SendSignOff(int kind, const Variant& data) {
    switch (kind) {
    case 1:
        return QueueSignOffJob(data);
    case 2: {
        Variant sender;
        // Only the creation is guarded: a sender that cannot be created gives false, while an
        // error raised by the call below it goes on to the caller.
        try {
            sender = CreateOleObject(SignOffSenderClass);
        } catch (const EOleError&) {
            return false;
        }
        OleObject(sender).Call("ShowSendVantor",
                               {UserID, VarArrayOf({CompanyID, ProgramID}),
                                HasElements(data) ? data[VarArrayLowBound(data, 1)] : Variant(),
                                Variant()});
        return true;
    }
    case 3: {
        if (!IsOleObject(WorkManager))
            return false;
        const String link = "<A href=\"plvr://Norvane/" + CompanyID + "/" + ProgramID + "/query/" +
                            VarToStr(data) + "\">" + LookupProgramName(ProgramID) + "</A>";
        std::vector<Variant> args{VarArrayOf({UserID, CompanyID, MessageCentreProgram}),
                                  VarArrayOf({"0", VarArrayOf({String(), String(), link})}),
                                  VarArrayOf({0, 4, Variant()}), 2, Variant()};
        OleObject(WorkManager).Call("ExecWork", args);
        return false;
    }
    default:
        return false;
    }
}

// Data is the job the sign-off rules built: 14 items, or 16 when the document's images travel
// with it (items 12 and 13 name them, 14 and 15 close the job row).
bool TBrokers::QueueSignOffJob(const Variant& data) {
    // The element count tells the two layouts apart. Any other size, or an array not counted from
    // 0, is refused here, so items 0 to 13 exist in the code below.
    const bool withImages = IsZeroBasedArray(data, 16);
    if (!withImages && !IsZeroBasedArray(data, 14))
        return false;
    int answer = -1;
    try {
        std::vector<Variant> job{
            UserID, CompanyID, ProgramID, VarToStr(data[1]), VarToStr(data[2]), data[0], data[3]};
        // Both layouts give a job row of 17 values: 7 leading ones plus items 4 to 13 (10 values),
        // or with images items 4 to 11 (8 values) followed by items 14 and 15.
        const int lastCopied = withImages ? 11 : 13;
        for (int i = 4; i <= lastCopied; ++i)
            job.push_back(data[i]);
        if (withImages) {
            job.push_back(data[14]);
            job.push_back(data[15]);
        }
        // The request is positional: 11 values, then the two image items if present, then the SP
        // mark, which makes 12 or 14 in all. The job row is moved into it and must not be used
        // afterwards.
        std::vector<Variant> request{
            CompanyID, ProgramID, data[6],         UserID,          VarArrayOf(std::move(job)),
            "N",       String(),  Variant::Null(), Variant::Null(), String(),
            "936"};
        if (withImages) {
            request.push_back(data[12]);
            request.push_back(data[13]);
        }
        request.emplace_back(QuarvelSite.find("§") != String::npos ? "SP8" : "SP7");
        Variant result;
        CallCounter("INSERTXQJOB", VarArrayOf({VarArrayOf(std::move(request))}), result);
        // A result of these kinds holds no answer code, so it ends as false before the conversion
        // to an integer.
        if (result.IsEmpty() || result.IsNull() || result.IsArray())
            return false;
        answer = result.AsInteger();
    } catch (const std::exception&) {
        return false;
    }
    // A code other than the three named ones returns false without a message.
    switch (answer) {
    case JobQueued:
        ShowMsg("I", "200007");
        return true;
    case JobRefused:
        ShowMsg("E", "200128");
        return false;
    case JobRefusedOther:
        ShowMsg("E", "200129");
        return false;
    default:
        return false;
    }
}

} // namespace kovi
