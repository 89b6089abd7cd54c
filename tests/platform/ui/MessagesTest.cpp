/*
 * Drives the window message functions with small windows that log the message numbers they get,
 * and compares those logs. Posted messages wait in a queue until ProcessPostedMessages or the Qt
 * event loop runs, while sent ones run the receiver's handler before SendMessage returns. A
 * window's handle is valid from its construction to its destruction, so the scope it lives in
 * decides what still reaches it. The queue and the exception handler are reached through free
 * functions and outlive a single test, so a test has to leave them as it found them.
 */
#include "platform/ui/Messages.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace {

// A window that logs what it receives and runs a test's handler.
class LoggingWindow : public TMessageTarget {
public:
    explicit LoggingWindow(String className, bool topLevel = true, String text = {})
        : className_(std::move(className)), text_(std::move(text)), topLevel_(topLevel),
          handle_(AllocateWindowHandle(*this)) {}
    ~LoggingWindow() override { ReleaseWindowHandle(handle_); }

    void DispatchWindowMessage(TMessage& m) override {
        // Logged before the handler runs, so a message is on record even when its handler throws,
        // and an outer message comes before the ones sent from inside it.
        log.push_back(m.Msg);
        if (handler)
            handler(m);
    }
    String WindowClassName() const override { return className_; }
    String WindowText() const override { return text_; }
    bool IsTopLevelWindow() const override { return topLevel_; }
    HWND Handle() const { return handle_; }

    std::vector<Cardinal> log;
    std::function<void(TMessage&)> handler;

private:
    String className_;
    String text_;
    bool topLevel_;
    // Declared last and so initialised last: AllocateWindowHandle gets a window whose class name,
    // text and level are already set.
    HWND handle_;
};

TEST(Messages, PostedMessagesArriveInOrderWhenTheQueueIsDrained) {
    LoggingWindow a("TA");
    LoggingWindow b("TB");
    PostMessage(a.Handle(), WM_USER + 1);
    PostMessage(b.Handle(), WM_USER + 2);
    PostMessage(a.Handle(), WM_USER + 3);
    a.handler = [&](TMessage& m) {
        if (m.Msg == WM_USER + 1)
            PostMessage(b.Handle(), WM_USER + 4); // posted while draining: delivered last
    };
    EXPECT_TRUE(a.log.empty());
    EXPECT_TRUE(ProcessPostedMessages());
    EXPECT_EQ(a.log, (std::vector<Cardinal>{WM_USER + 1, WM_USER + 3}));
    EXPECT_EQ(b.log, (std::vector<Cardinal>{WM_USER + 2, WM_USER + 4}));
    // The first drain also took the message posted during it, so nothing is left and the result is
    // false.
    EXPECT_FALSE(ProcessPostedMessages());
}

TEST(Messages, TheEventLoopDrainsTheQueue) {
    LoggingWindow a("TA");
    PostMessage(a.Handle(), WM_CLOSE);
    // The test makes no drain call of its own: posting alone must have arranged for the event loop
    // to empty the queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(a.log, std::vector<Cardinal>{WM_CLOSE});
    EXPECT_EQ(PostedMessageCount(), 0u);
}

TEST(Messages, SendIsSynchronousAndMayNest) {
    LoggingWindow outer("TOuter");
    LoggingWindow inner("TInner");
    inner.handler = [](TMessage& m) {
        m.Result = static_cast<LRESULT>(m.WParam) * 2;
    };
    outer.handler = [&](TMessage& m) {
        // The condition ends the recursion. The nested WM_NULL comes back to this same handler and
        // leaves its result at 0, so the sum is 21 * 2 + 0 = 42.
        if (m.Msg == WM_USER + 10)
            m.Result =
                SendMessage(inner.Handle(), WM_USER, 21) + SendMessage(outer.Handle(), WM_NULL);
    };
    EXPECT_EQ(SendMessage(outer.Handle(), WM_USER + 10, 0, 0), 42);
    EXPECT_EQ(outer.log, (std::vector<Cardinal>{WM_USER + 10, WM_NULL}));
}

TEST(Messages, ExceptionsOfSentMessagesReachTheSenderAndOfPostedOnesTheHandler) {
    LoggingWindow w("TW");
    w.handler = [](TMessage&) {
        throw std::runtime_error("refused");
    };
    EXPECT_THROW(SendMessage(w.Handle(), WM_USER), std::runtime_error);
    int handled = 0;
    // The lambda refers to the local counter, so the previous handler must be put back before the
    // test returns.
    const auto previous = SetPostedMessageExceptionHandler([&](std::exception_ptr) { ++handled; });
    PostMessage(w.Handle(), WM_USER);
    // A second message shows that the first exception does not stop the drain.
    PostMessage(w.Handle(), WM_USER);
    ProcessPostedMessages();
    SetPostedMessageExceptionHandler(previous);
    EXPECT_EQ(handled, 2);
}

TEST(Messages, ADestroyedWindowGetsNothing) {
    HWND gone = 0;
    {
        LoggingWindow w("TW");
        gone = w.Handle();
        // Still queued when the window dies; releasing the handle must drop it, as the count of 0
        // below shows.
        PostMessage(gone, WM_USER);
    }
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(PostedMessageCount(), 0u);
    EXPECT_EQ(SendMessage(gone, WM_USER), 0);
    EXPECT_FALSE(PostMessage(gone, WM_USER));
    EXPECT_FALSE(PostMessage(0, WM_USER));
}

TEST(Messages, FindWindowLooksAtTopLevelWindowsByClassAndCaption) {
    LoggingWindow child("QMC_Tarvix_MainMenu", false);
    EXPECT_EQ(FindWindow("QMC_Tarvix_MainMenu"), 0u);
    LoggingWindow shell("QMC_Tarvix_MainMenu", true, "主菜单");
    EXPECT_EQ(FindWindow("qmc_tarvix_mainmenu"), shell.Handle());
    EXPECT_EQ(FindWindow("QMC_Tarvix_MainMenu", "主菜单"), shell.Handle());
    EXPECT_EQ(FindWindow("QMC_Tarvix_MainMenu", "other"), 0u);
}

TEST(Messages, CopyDataReachesTheReceiverDuringTheSend) {
    LoggingWindow receiver("QMC_Tarvix_MainMenu");
    String received;
    receiver.handler = [&](TMessage& m) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
        // The bytes belong to the sender and are copied within the send. The length comes from
        // cbData, not from a terminating zero.
        received.assign(static_cast<const char*>(data->lpData), data->cbData);
        m.Result = 1;
    };
    const String text = "消息<a href='x'>";
    COPYDATASTRUCT data{0, static_cast<Cardinal>(text.size()), text.data()};
    EXPECT_EQ(SendMessage(FindWindow("QMC_Tarvix_MainMenu"), WM_COPYDATA, 0,
                          reinterpret_cast<LPARAM>(&data)),
              1);
    EXPECT_EQ(received, text);
}

} // namespace
