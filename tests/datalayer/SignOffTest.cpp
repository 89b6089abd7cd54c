/*
 * Drives SendSignOff against scripted host services and compares what those services received,
 * written out as text. The first argument picks the route: 1 queues a job through the counter, 2
 * opens a sender window and 3 passes a link to ExecWork. The tests script the service's answer,
 * and the dialog's button where a message is due, before the call, because both are used while it
 * runs. Afterwards they read the recorded calls back.
 */
#include "HostFakes.h"
#include "platform/com/OleFactory.h"

namespace kovi::test {
namespace {

using platform::VarArrayOf;
using Arguments = platform::TAutomationObject::Arguments;

// A job as the sign-off rules build it: item i holds "d<i>", the document key in item 6.
Variant Job(int count) {
    std::vector<Variant> items;
    for (int i = 0; i < count; ++i)
        items.emplace_back("d" + std::to_string(i));
    // Needs a count of at least 2, because item 1 is replaced after the loop has filled the list.
    items[1] = 12; // written into the job row as text
    return VarArrayOf(std::move(items));
}

class SignOffTest : public BrokersFixture {
protected:
    void SetUp() override {
        Attach();
        HostMessage("msg");
    }
    String SentRequest() const {
        // Reads the latest GETCOUNTER call, so one must have been made before.
        return Shape(VarArrayOf(counter->CallsOf("GETCOUNTER").back().Args));
    }
};

TEST_F(SignOffTest, JobsAreQueuedThroughTheCounter) {
    const struct {
        int items;
        const char* site;
        const char* request;
    } cases[] = {
        {14, "总部",
         R"(["INSERTXQJOB", [["KOVI", "KOVI27", "d6", "DS", )"
         R"(["DS", "KOVI", "KOVI27", "12", "d2", "d0", "d3", "d4", "d5", "d6", "d7", "d8", )"
         R"("d9", "d10", "d11", "d12", "d13"], "N", "", Null, Null, "", "936", "SP7"]], )"
         R"(["KOVI", "KOVIDB"]])"},
        // With images: items 12 and 13 travel in the request, 14 and 15 close the job row.
        {16, "总部§8",
         R"(["INSERTXQJOB", [["KOVI", "KOVI27", "d6", "DS", )"
         R"(["DS", "KOVI", "KOVI27", "12", "d2", "d0", "d3", "d4", "d5", "d6", "d7", "d8", )"
         R"("d9", "d10", "d11", "d14", "d15"], "N", "", Null, Null, "", "936", "d12", "d13", )"
         R"("SP8"]], ["KOVI", "KOVIDB"]])"},
    };
    // In both expected requests items 1 and 2 stand ahead of item 0, and item 6 occurs twice: as
    // the key in front and at its place in the row. The site 总部 ends the request with SP7, 总部§8
    // with SP8.
    counter->Returns("GETCOUNTER", 0);
    for (const auto& c : cases) {
        brokers->QuarvelSite = c.site;
        // Without this, index 0 below would still be the message of the previous case.
        manager->ClearCalls();
        dialogs.Answer(platform::mrOk);
        EXPECT_TRUE(brokers->SendSignOff(1, Job(c.items)));
        EXPECT_EQ(SentRequest(), c.request);
        EXPECT_EQ(Shape(VarArrayOf(manager->CallsOf("GetMessage")[0].Args)), R"(["I", "200007"])");
    }
}

TEST_F(SignOffTest, CounterAnswersChooseTheMessage) {
    const struct {
        Variant answer;
        bool sent;
        const char* message; // nullptr: no message
    } cases[] = {
        {1, false, "200128"}, {2, false, "200129"},        {"0", true, "200007"},
        {7, false, nullptr},  {Variant(), false, nullptr}, {"busy", false, nullptr},
    };
    // Only 0, here as text, counts as queued. 1 and 2 have a message of their own; the other
    // answers give false without one.
    for (const auto& c : cases) {
        counter->Returns("GETCOUNTER", c.answer);
        manager->ClearCalls();
        if (c.message != nullptr)
            dialogs.Answer(platform::mrOk);
        EXPECT_EQ(brokers->SendSignOff(1, Job(14)), c.sent) << Shape(c.answer);
        const auto messages = manager->CallsOf("GetMessage");
        if (c.message == nullptr) {
            EXPECT_TRUE(messages.empty()) << Shape(c.answer);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].Args[1].AsString(), c.message);
        }
    }
}

TEST_F(SignOffTest, MalformedJobsAndFailuresReturnFalseSilently) {
    counter->Returns("GETCOUNTER", 0);
    // 14 and 16 items are accepted above; 13 and 15 lie just beside them.
    for (const Variant& data : {Job(13), Job(15), Variant("job"), Variant()})
        EXPECT_FALSE(brokers->SendSignOff(1, data)) << Shape(data);
    // Has to come before the valid jobs below, which may reach the counter.
    EXPECT_TRUE(counter->Calls().empty());
    counter->Fails("GETCOUNTER");
    EXPECT_FALSE(brokers->SendSignOff(1, Job(14)));
    EXPECT_FALSE(brokers->SendSignOff(4, Job(14)));
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(SignOffTest, SenderWindowIsOpenedWhenItsClassIsThere) {
    // No factory is registered for the window's class yet, so the same call that succeeds below
    // gives false.
    EXPECT_FALSE(brokers->SendSignOff(2, VarArrayOf({"KEY1"})));

    auto sender = std::make_shared<TRecordingService>();
    sender->Returns("ShowSendVantor", Variant());
    // The factory hands out the one recorder it captured, which lets the test read the window's
    // calls afterwards.
    const auto registration = platform::RegisterOleFactory(
        "QMCPagerC.Class1", [sender] { return std::shared_ptr<platform::IDispatch>(sender); });
    EXPECT_TRUE(brokers->SendSignOff(2, VarArrayOf({"KEY1"})));
    EXPECT_EQ(Shape(VarArrayOf(sender->CallsOf("ShowSendVantor")[0].Args)),
              R"(["DS", ["KOVI", "KOVI27"], "KEY1", Empty])");
}

TEST_F(SignOffTest, MessageCentreLinkGoesThroughExecWork) {
    // One row with one column; its text becomes the caption of the link.
    counter->Returns("GETCOUNTER", VarArrayOf({VarArrayOf({"报表格式"})}));
    manager->Returns("ExecWork", 0);
    // The result is false although ExecWork answers 0; the recorded arguments show that the call
    // was made.
    EXPECT_FALSE(brokers->SendSignOff(3, "TE001='A1'"));
    EXPECT_EQ(Shape(VarArrayOf(manager->CallsOf("ExecWork")[0].Args)),
              R"([["DS", "KOVI", "RBUN44"], ["0", ["", "", )"
              R"("<A href="plvr://Norvane/KOVI/KOVI27/query/TE001='A1'">报表格式</A>"]], )"
              R"([0, 4, Empty], 2, Empty])");
}

} // namespace
} // namespace kovi::test
