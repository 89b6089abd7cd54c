/*
 * Checks events as values: they compare by object and method, can be copied, cleared and chained,
 * and can pass through an untyped TMethod. Handlers write their names to one shared log, so a test
 * reads from it which ones ran and in what order; it has to clear the log before counting on it.
 */
#include "platform/core/Event.h"

#include "platform/core/Object.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

std::vector<std::string> calls;

struct THandlers {
    explicit THandlers(std::string name) : name(std::move(name)) {}
    void First(TObject*) { calls.push_back(name + ".First"); }
    void Second(TObject*) { calls.push_back(name + ".Second"); }
    int Twice(int value) const { return 2 * value; }
    std::string name;
};

void FreeHandler(TObject*) {
    calls.push_back("free");
}

TEST(Event, IdentityIsObjectAndMethod) {
    THandlers a("a"), b("b");
    struct Case {
        const char* name;
        TNotifyEvent left;
        TNotifyEvent right;
        bool same;
    };
    // Both sides of one row are copies of this event, and copying keeps its identity. Two lambdas
    // written separately differ even with equal bodies.
    auto lambda = TNotifyEvent([](TObject*) {});
    const Case cases[] = {
        {"same object and method", {&a, &THandlers::First}, {&a, &THandlers::First}, true},
        {"other method", {&a, &THandlers::First}, {&a, &THandlers::Second}, false},
        {"other object", {&a, &THandlers::First}, {&b, &THandlers::First}, false},
        {"both empty", {}, nullptr, true},
        {"empty and bound", {}, {&a, &THandlers::First}, false},
        {"free function", &FreeHandler, &FreeHandler, true},
        {"copies of one lambda", lambda, lambda, true},
        {"two equal lambdas", [](TObject*) {}, [](TObject*) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.same);
    }
    TNotifyEvent handler(&a, &THandlers::First);
    EXPECT_TRUE(handler.IsBoundTo(&a));
    EXPECT_FALSE(handler.IsBoundTo(&b));
    EXPECT_EQ(handler.Object(), &a);
}

TEST(Event, SavedClearedChainedAndRestored) {
    calls.clear();
    THandlers a("a"), b("b");
    TNotifyEvent onChange(&a, &THandlers::First);

    // The copy is independent, so clearing onChange below leaves it bound.
    const TNotifyEvent saved = onChange;
    onChange.Clear();
    EXPECT_FALSE(onChange);
    onChange(nullptr); // unassigned: nothing happens
    EXPECT_TRUE(calls.empty());

    // Chain calls its first argument, then its second. The result is a new event that equals
    // neither saved nor an empty one.
    onChange = TNotifyEvent::Chain(saved, TNotifyEvent(&b, &THandlers::Second));
    onChange(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.First", "b.Second"}));
    EXPECT_NE(onChange, saved);

    onChange = saved;
    EXPECT_EQ(onChange, TNotifyEvent(&a, &THandlers::First));
    calls.clear();
    onChange(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"a.First"});
    // An empty side adds nothing, so the other event comes back with its identity intact.
    EXPECT_EQ(TNotifyEvent::Chain({}, saved), saved);
}

TEST(Event, TravelsUntypedAndBackOnlyToItsOwnSignature) {
    THandlers a("a");
    TEvent<int(int)> twice(&a, &THandlers::Twice);
    const TMethod method = twice.ToMethod();
    EXPECT_EQ(method.Object(), &a);
    const auto back = TEvent<int(int)>::FromMethod(method);
    EXPECT_EQ(back, twice);
    EXPECT_EQ(back(21), 42);
    // The untyped form remembers its signature: int(int) does not fit a notify event, and the
    // conversion raises instead of calling through the wrong type.
    EXPECT_THROW(TNotifyEvent::FromMethod(method), EInvalidCast);
    EXPECT_FALSE(TNotifyEvent::FromMethod(TMethod()));
    // An unassigned event that must return a value has none to give, so it raises, where the void
    // one above does nothing.
    EXPECT_THROW(TEvent<int(int)>()(1), EInvalidOperation);
}

} // namespace
