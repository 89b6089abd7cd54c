/*
 * Exercises the component base classes: ownership, removal notices, naming, creation through class
 * records, assignment and loading. Most tests build a small tree of TProbe objects, which count
 * their calls, keep the notifications they receive and write to a shared journal. The fixture
 * points the journal at its own log for the length of one test, and the tests compare that log
 * with the order they expect. Components with an owner are freed by it, and the others are held by
 * the test itself.
 */
#include "platform/core/Component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Records what happens to the components of one test, in order.
std::vector<std::string>* journal = nullptr;

// Lines written while no test is running are dropped, since the fixture sets the journal back to
// null.
void Log(const std::string& line) {
    if (journal)
        journal->push_back(line);
}

class TProbe : public TComponent {
    KOVI_CLASS(TProbe, TComponent)

public:
    explicit TProbe(TComponent* owner) : TComponent(owner) {}
    // The name is still readable here because the TComponent part is destroyed after this body has
    // run. For the same reason an owner logs its own end before those of the components it owns.
    ~TProbe() override { Log("~" + Name()); }

    // Runs after the constructors, so ClassName() gives the final class. Called from the
    // constructor of TProbe, it could not yet see a derived class.
    void AfterConstruction() override {
        TComponent::AfterConstruction();
        ++afterConstructionCalls;
        Log("made " + ClassName());
    }

    // A reference to another component that must not dangle.
    void SetPartner(TComponent* partner) {
        partner_ = partner;
        // Asks the partner to tell this probe when it goes. Without this a partner under another
        // owner would vanish unnoticed and partner_ would dangle.
        if (partner)
            partner->FreeNotification(this);
    }
    TComponent* Partner() const { return partner_; }

    int afterConstructionCalls = 0;
    int loadedCalls = 0;
    bool wasLoadingInLoaded = false;
    // Keeps bare addresses, and some of these components are deleted by the time a test looks.
    // They may be compared but not followed.
    std::vector<std::pair<TComponent*, TOperation>> notifications;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        notifications.emplace_back(component, operation);
        // Notices about other components are recorded but leave partner_ alone. The name of the
        // component can still be read, as the notice comes before it is taken apart.
        if (operation == opRemove && component == partner_) {
            Log(Name() + " drops " + component->Name());
            partner_ = nullptr;
        }
    }
    void Loaded() override {
        // Read before the base class runs, so it shows the state in which Loaded was entered.
        wasLoadingInLoaded = IsLoading();
        TComponent::Loaded();
        ++loadedCalls;
    }

private:
    TComponent* partner_ = nullptr;
};

// Adds no behaviour. It gives the tests a class two steps below TComponent, for ancestry and for
// creation through a class record.
class TSpecialProbe : public TProbe {
    KOVI_CLASS(TSpecialProbe, TProbe)

public:
    using TProbe::TProbe;
};

class TThrowsOnSetUp : public TComponent {
    KOVI_CLASS(TThrowsOnSetUp, TComponent)

public:
    using TComponent::TComponent;
    // Fails after the constructor has finished, when the component has already been placed under
    // its owner. Creation must undo that too.
    void AfterConstruction() override { throw EAbort(); }
};

class TPoint : public TPersistent {
    KOVI_CLASS(TPoint, TPersistent)

public:
    int X = 0;
    void Assign(const TPersistent* source) override {
        // A null source makes the cast fail as well, so both null and foreign classes go on to the
        // base class, which raises the conversion error.
        if (const auto* point = dynamic_cast<const TPoint*>(source)) {
            X = point->X;
            return;
        }
        TPersistent::Assign(source);
    }
};

// Has a class record like the others, but the pure virtual Run means that no object of it can be
// made.
class TAbstract : public TComponent {
    KOVI_CLASS(TAbstract, TComponent)

public:
    using TComponent::TComponent;
    virtual void Run() = 0;
};

// Leaves Assign as inherited, so assigning to it is expected to fail.
class TOther : public TPersistent {
    KOVI_CLASS(TOther, TPersistent)
};

class ComponentTest : public ::testing::Test {
protected:
    // Locals of a test body die before TearDown, so their destruction is still logged. Clearing
    // the pointer afterwards keeps it from outliving the log it points to.
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }

    // The name is set after creation, so notices and journal lines from the creation itself see a
    // component without a name. With an owner, the owner frees the result; with null, the caller
    // must.
    TProbe* Make(TComponent* owner, const std::string& name) {
        auto* probe = NewComponent<TProbe>(owner);
        probe->SetName(name);
        return probe;
    }

    std::vector<std::string> log;
};

TEST_F(ComponentTest, OwnerFreesOwnedComponentsInReverseOrderOfCreation) {
    {
        auto form = std::unique_ptr<TProbe>(Make(nullptr, "Form"));
        Make(form.get(), "A");
        auto* b = Make(form.get(), "B");
        Make(b, "B1");
        Make(form.get(), "C");
        ASSERT_EQ(form->ComponentCount(), 3);
        EXPECT_EQ(form->Components(0)->Name(), "A");
        EXPECT_EQ(form->Components(2)->Name(), "C");
        EXPECT_EQ(b->ComponentIndex(), 1);
        EXPECT_THROW(form->Components(3), EListError);
        // Drops the lines about creation, so that the log compared below holds nothing but the
        // destruction.
        log.clear();
    }
    // Form logs first, then its components from last to first. B1 follows B at once because B
    // frees it before A has its turn.
    EXPECT_THAT(log, ::testing::ElementsAre("~Form", "~C", "~B", "~B1", "~A"));
}

TEST_F(ComponentTest, DeletingAComponentTakesItOutOfItsOwnerAndTellsTheSiblings) {
    TProbe form(nullptr);
    auto* a = Make(&form, "A");
    auto* b = Make(&form, "B");
    // Deleting an owned component by hand is allowed: it leaves the owner's list, so the owner
    // does not free it a second time.
    delete a;
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0), b);
    EXPECT_EQ(form.FindComponent("A"), nullptr);
    ASSERT_FALSE(b->notifications.empty());
    // a is already deleted here and is used as an address to compare with, nothing more.
    EXPECT_EQ(b->notifications.back(), std::make_pair(static_cast<TComponent*>(a), opRemove));
}

TEST_F(ComponentTest, FreeNotificationClearsReferencesWhicheverSideDiesFirst) {
    struct Case {
        const char* name;
        bool holderDiesFirst;
        bool sameOwner;
    };
    // Covers each combination of who dies first and whether both share an owner. With different
    // owners the notice can travel only through the pair made by FreeNotification, not through a
    // common tree.
    for (const Case& c : {Case{"target dies, other owners", false, false},
                          Case{"target dies, same owner", false, true},
                          Case{"holder dies, other owners", true, false},
                          Case{"holder dies, same owner", true, true}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto ownerA = std::unique_ptr<TProbe>(Make(nullptr, "OwnerA"));
        auto ownerB = std::unique_ptr<TProbe>(Make(nullptr, "OwnerB"));
        auto* holder = Make(ownerA.get(), "Holder");
        auto* target = Make(c.sameOwner ? ownerA.get() : ownerB.get(), "Target");
        holder->SetPartner(target);
        // The reference runs both ways, so whichever side is deleted, the survivor has a pointer
        // to clear.
        target->SetPartner(holder);
        if (c.holderDiesFirst) {
            delete holder;
            EXPECT_EQ(target->Partner(), nullptr);
            EXPECT_THAT(log, ::testing::Contains("Target drops Holder"));
        } else {
            delete target;
            EXPECT_EQ(holder->Partner(), nullptr);
            EXPECT_THAT(log, ::testing::Contains("Holder drops Target"));
        }
        EXPECT_FALSE(ownerA->ComponentState().Contains(csFreeNotification));
        // The survivor must also have struck the dead component from its own list, or it would
        // later send a notice to freed memory. The cleared flag shows that nothing is left there.
        const TProbe* const survivor = c.holderDiesFirst ? target : holder;
        EXPECT_FALSE(survivor->ComponentState().Contains(csFreeNotification))
            << "nothing left to announce when the survivor is freed";
    }
}

TEST_F(ComponentTest, HearingOfAnotherPairsRemovalKeepsEveryPair) {
    // Holder and Target are paired, Watcher and Watched too, all owned by one form. Taking
    // Watched out of the form tells Holder and Target of it: neither pair may be lost, so each
    // side still hears when its partner goes.
    TProbe form(nullptr);
    auto* holder = Make(&form, "Holder");
    auto* target = Make(&form, "Target");
    // Has no owner, so it is outside the form's tree and depends on its pairing to hear about
    // Watched.
    auto* watcher = Make(nullptr, "Watcher");
    auto* watched = Make(&form, "Watched");
    holder->SetPartner(target);
    watcher->SetPartner(watched);
    // Removal from the owner is announced with opRemove although the component lives on. Whoever
    // receives that notice must not drop pairs that have nothing to do with it.
    form.RemoveComponent(watched);
    EXPECT_EQ(holder->notifications.back(),
              std::make_pair(static_cast<TComponent*>(watched), opRemove));
    EXPECT_TRUE(holder->ComponentState().Contains(csFreeNotification));
    // Still set after the removal, so the deletion that follows can reach Watcher.
    EXPECT_TRUE(watched->ComponentState().Contains(csFreeNotification));
    // No longer owned by the form, so the test has to free it.
    delete watched;
    EXPECT_EQ(watcher->Partner(), nullptr);
    EXPECT_FALSE(watcher->ComponentState().Contains(csFreeNotification));
    delete target;
    EXPECT_EQ(holder->Partner(), nullptr);
    EXPECT_FALSE(holder->ComponentState().Contains(csFreeNotification));
    delete watcher;
}

TEST_F(ComponentTest, DestroyingOwnerLetsEarlierComponentsForgetLaterOnes) {
    // The later component dies first; the earlier one must not keep a dangling pointer to it
    // while it is itself being destroyed.
    auto form = std::unique_ptr<TProbe>(Make(nullptr, "Form"));
    auto* early = Make(form.get(), "Early");
    // Created second and therefore freed first, while Early is still whole and able to receive the
    // notice.
    auto* late = Make(form.get(), "Late");
    early->SetPartner(late);
    form.reset();
    EXPECT_THAT(log, ::testing::Contains("Early drops Late"));
}

class TWatched : public TProbe {
    KOVI_CLASS(TWatched, TProbe)

public:
    using TProbe::TProbe;
    // Looks at the first child as well as at itself, so a test must give the object a child and
    // set sawDestroying before deleting it. The mark has to be on the whole tree before the
    // destructor body runs.
    ~TWatched() override { *sawDestroying = IsDestroying() && Components(0)->IsDestroying(); }
    bool* sawDestroying = nullptr;
};

TEST_F(ComponentTest, DeleteMarksTheTreeDestroyingAndNotifiesWhileTheObjectIsWhole) {
    // Those who are told of a component's end may still look at all of it.
    struct TObserver : TProbe {
        using TProbe::TProbe;
        void Notification(TComponent* component, TOperation operation) override {
            TProbe::Notification(component, operation);
            if (operation == opRemove)
                sawWholeObject = component->Is<TWatched>();
        }
        bool sawWholeObject = false;
    };
    bool sawDestroying = false;
    TObserver observer(nullptr);
    auto* watched = NewComponent<TWatched>(nullptr);
    watched->sawDestroying = &sawDestroying;
    Make(watched, "Child");
    observer.SetPartner(watched);
    delete watched;
    EXPECT_TRUE(sawDestroying);
    EXPECT_TRUE(observer.sawWholeObject);
    EXPECT_EQ(observer.Partner(), nullptr);
}

TEST_F(ComponentTest, NamesAreIdentifiersUniqueAmongSiblingsIgnoringCase) {
    TProbe form(nullptr);
    auto* main = Make(&form, "cdsMain");
    Make(&form, "dsMain");
    EXPECT_EQ(form.FindComponent("CdsMain"), main);
    EXPECT_EQ(form.FindComponent("CDSMAIN"), main);
    // An unnamed component cannot be found by asking for an empty name, and part of a name is no
    // match either.
    EXPECT_EQ(form.FindComponent(""), nullptr);
    EXPECT_EQ(form.FindComponent("cdsMai"), nullptr);

    struct Case {
        const char* name;
        bool valid;
    };
    // An empty name is allowed. Refused are clashes with cdsMain and dsMain in any case, a leading
    // digit, a space, a dot, and letters outside ASCII.
    for (const Case& c : {Case{"", true}, Case{"_x1", true}, Case{"Edit1", true},
                          Case{"CDSMAIN", false}, Case{"DsMain", false}, Case{"1abc", false},
                          Case{"a b", false}, Case{"a.b", false}, Case{"名称", false}}) {
        SCOPED_TRACE(c.name);
        // Goes out of scope at the end of each round and so leaves the form, which keeps the next
        // "Probe" from clashing with it.
        std::unique_ptr<TProbe> probe(Make(nullptr, "Probe"));
        form.InsertComponent(probe.get());
        if (c.valid) {
            EXPECT_NO_THROW(probe->SetName(c.name));
            EXPECT_EQ(probe->Name(), c.name);
        } else {
            EXPECT_THROW(probe->SetName(c.name), EComponentError);
            // A refused rename leaves the old name in place.
            EXPECT_EQ(probe->Name(), "Probe");
        }
    }
    // Renaming oneself in another case is no clash.
    EXPECT_NO_THROW(main->SetName("CDSMain"));
    EXPECT_EQ(form.FindComponent("cdsmain"), main);
}

TEST_F(ComponentTest, InsertingANamedComponentChecksTheNewOwnersNames) {
    TProbe form(nullptr);
    TProbe other(nullptr);
    Make(&form, "Edit1");
    auto* stranger = Make(&other, "edit1");
    // "edit1" clashes with the form's "Edit1". The refusal must come before anything is moved, so
    // the stranger stays with its old owner.
    EXPECT_THROW(form.InsertComponent(stranger), EComponentError);
    EXPECT_EQ(stranger->Owner(), &other);
    stranger->SetName("Edit2");
    // Inserting a component that has an owner moves it: it leaves other, whose count drops to 0,
    // and joins form.
    form.InsertComponent(stranger);
    EXPECT_EQ(stranger->Owner(), &form);
    EXPECT_EQ(other.ComponentCount(), 0);
    // The form already owns the stranger, so the reverse would close a ring of owners and is
    // refused.
    EXPECT_THROW(stranger->InsertComponent(&form), EComponentError);
    form.RemoveComponent(stranger);
    EXPECT_EQ(stranger->Owner(), nullptr);
    // After its removal nobody owns it, so it is freed by hand.
    delete stranger;
}

TEST_F(ComponentTest, InsertAndRemoveAreAnnouncedToTheOwnersTree) {
    TProbe form(nullptr);
    auto* panel = Make(&form, "Panel");
    auto* nested = Make(panel, "Nested");
    // Forgets what was heard while the tree was built, so the next check sees the insertion of
    // Label alone.
    nested->notifications.clear();
    auto* label = Make(&form, "Label");
    // Nested belongs to Panel, not to the form, yet hears of Label: announcements go down through
    // the whole tree.
    EXPECT_THAT(nested->notifications,
                ::testing::ElementsAre(std::make_pair(static_cast<TComponent*>(label), opInsert)));
    form.RemoveComponent(label);
    EXPECT_EQ(nested->notifications.back(),
              std::make_pair(static_cast<TComponent*>(label), opRemove));
    delete label;
}

TEST_F(ComponentTest, CreationThroughTheClassRunsVirtualSetUpOnce) {
    TProbe form(nullptr);
    const TClass* cls = TSpecialProbe::StaticClass();
    // Creates through the class record, without naming the type in the code. The result is a plain
    // TObject pointer, and the form owns the object.
    TObject* object = cls->Create(&form);
    ASSERT_TRUE(object->Is<TSpecialProbe>());
    auto& probe = object->As<TSpecialProbe>();
    EXPECT_EQ(probe.afterConstructionCalls, 1);
    EXPECT_EQ(probe.Owner(), &form);
    EXPECT_THAT(log, ::testing::Contains("made TSpecialProbe"));
    // A wrong cast raises an error and does not answer null.
    EXPECT_THROW(object->As<TPoint>(), EInvalidCast);

    // A failing set-up frees the half-made component and leaves the owner as it was.
    EXPECT_THROW(TThrowsOnSetUp::StaticClass()->Create(&form), EAbort);
    // The one component left is the probe made above; the failed one is no longer listed.
    EXPECT_EQ(form.ComponentCount(), 1);

    // Objects that nobody owns belong to the caller.
    std::unique_ptr<TObject> point(TPoint::StaticClass()->Create(nullptr));
    EXPECT_TRUE(point->Is<TPoint>());
    EXPECT_FALSE(TAbstract::StaticClass()->CanCreate());
    EXPECT_THROW(TAbstract::StaticClass()->Create(&form), EInvalidOperation);
}

TEST_F(ComponentTest, ClassesKnowTheirAncestryAndAreFoundByNameIgnoringCase) {
    TSpecialProbe probe(nullptr);
    EXPECT_EQ(probe.ClassName(), "TSpecialProbe");
    EXPECT_TRUE(probe.ClassNameIs("tspecialprobe"));
    EXPECT_EQ(probe.ClassType()->Parent(), TProbe::StaticClass());
    // A class counts as its own ancestor, so the list starts with TSpecialProbe itself.
    for (const TClass* ancestor :
         {TSpecialProbe::StaticClass(), TProbe::StaticClass(), TComponent::StaticClass(),
          TPersistent::StaticClass(), TObject::StaticClass()})
        EXPECT_TRUE(probe.InheritsFrom(ancestor)) << ancestor->Name();
    EXPECT_FALSE(probe.InheritsFrom(TPoint::StaticClass()));
    // The relation runs upwards only: a parent does not inherit from its child.
    EXPECT_FALSE(TProbe::StaticClass()->InheritsFrom(TSpecialProbe::StaticClass()));

    RegisterClasses({TProbe::StaticClass(), TSpecialProbe::StaticClass()});
    RegisterClass(TProbe::StaticClass()); // twice is harmless
    EXPECT_EQ(GetClass("TSPECIALPROBE"), TSpecialProbe::StaticClass());
    // TComponent is found although this test does not register it. For an unknown name GetClass
    // answers null while FindClass raises.
    EXPECT_EQ(FindClass("tcomponent"), TComponent::StaticClass());
    EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
    EXPECT_THROW(FindClass("TNoSuchClass"), EClassNotFound);
    UnRegisterClass(TSpecialProbe::StaticClass());
    EXPECT_EQ(GetClass("TSpecialProbe"), nullptr);
}

TEST_F(ComponentTest, AssignCopiesKnownClassesAndNamesBothSidesOtherwise) {
    TPoint a, b;
    b.X = 7;
    a.Assign(&b);
    EXPECT_EQ(a.X, 7);
    TOther other;
    try {
        a.Assign(&other);
        FAIL();
    } catch (const EConvertError& e) {
        // The message names the source first and the target second. A null source is called nil,
        // as the next case shows.
        EXPECT_EQ(e.Message, "Cannot assign a TOther to a TPoint");
    }
    try {
        other.Assign(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "Cannot assign a nil to a TOther");
    }
}

TEST_F(ComponentTest, LoadingEndsWithLoadedOnTheWholeTree) {
    TProbe form(nullptr);
    auto* child = Make(&form, "Child");
    // Loading is marked on the whole tree from the form down, and one EndLoading then calls Loaded
    // once on both components.
    form.BeginLoading();
    EXPECT_TRUE(child->IsLoading());
    form.EndLoading();
    EXPECT_EQ(form.loadedCalls, 1);
    EXPECT_EQ(child->loadedCalls, 1);
    // The child was still marked as loading when its Loaded was entered; the mark is gone after
    // EndLoading.
    EXPECT_TRUE(child->wasLoadingInLoaded);
    EXPECT_FALSE(child->IsLoading());
    form.SetDesigning(true);
    EXPECT_TRUE(child->IsDesigning());
    // A component created after the switch takes the design state over from its owner.
    EXPECT_TRUE(Make(&form, "Later")->IsDesigning());
}

} // namespace
