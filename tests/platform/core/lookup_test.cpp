/*
 * Builds small object hierarchies from a family of test components and checks which component
 * comes back when one is asked for by type. The registrations give each type its base chain, and
 * the object searches and the engine's live lists are compared with those chains. One test hands
 * the registry a hand-built TypeInfo whose chain disagrees with its C++ bases, and the last checks
 * how long a service lives. The tests make their own Engine, so objects and services start afresh
 * while the registered types are shared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

using namespace sortie;

namespace {

// A small family: a weapon, two kinds of it, a kind of a kind, and an
// unrelated part; plus an interface outside the reflected types and a class
// made only in code.
class Weapon : public Component {
    SORTIE_TYPE(Weapon)
};
class Rifle : public Weapon {
    SORTIE_TYPE(Rifle)
};
class Sniper : public Rifle {
    SORTIE_TYPE(Sniper)
};
class Launcher : public Weapon {
    SORTIE_TYPE(Launcher)
};
class Scope : public Component {
    SORTIE_TYPE(Scope)
};
class Aimable {
public:
    virtual ~Aimable() = default;
};
// Having no SORTIE_TYPE of its own, it inherits Launcher's type info, so only a C++ cast can tell
// it from a plain Launcher.
class AimedLauncher : public Launcher, public Aimable {};  // not reflected: answers as a Launcher
class Forgetful : public Rifle {};  // given below a registration that leaves out its base

SORTIE_REGISTER(Weapon) {}
SORTIE_REGISTER(Rifle) { t.base<Weapon>(); }
// Only the direct base is named. A Sniper is still found as a Weapon because the chain goes on
// through Rifle's own registration.
SORTIE_REGISTER(Sniper) { t.base<Rifle>(); }
SORTIE_REGISTER(Launcher) { t.base<Weapon>(); }
SORTIE_REGISTER(Scope) {}

// Turns a lookup result into the text used in the case table, with "-" for nothing found. The
// result goes into a Component*, so T has to derive from Component; Aimable does not and is
// checked separately.
template <class T>
std::string FoundName(GameObject& o) {
    Component* c = o.Find<T>();
    if (!c) return "-";
    // This cast has to come before the name is read: Type() would call the object a Launcher and
    // the table could not tell the two apart.
    if (dynamic_cast<AimedLauncher*>(c)) return "AimedLauncher";
    return c->Type() ? c->Type()->name : "?";
}

}  // namespace

TEST(Lookup, FindTakesEachComponentForWhatItsTypeChainSays) {
    Engine engine;
    struct Case {
        std::vector<std::string> components;  // in the order added
        std::string weapon, rifle, sniper, launcher, scope, aimable;
    };
    // The first match in the order of adding wins. With {"Rifle", "Sniper"}, asking for Weapon or
    // Rifle gives the Rifle, while asking for Sniper passes over it to the second component.
    const Case cases[] = {
        {{"Scope", "Sniper"}, "Sniper", "Sniper", "Sniper", "-", "Scope", "-"},
        {{"Rifle", "Sniper"}, "Rifle", "Rifle", "Sniper", "-", "-", "-"},
        {{"Launcher"}, "Launcher", "-", "-", "Launcher", "-", "-"},
        {{"AimedLauncher", "Rifle"}, "AimedLauncher", "Rifle", "-", "AimedLauncher", "-", "AimedLauncher"},
        {{"Scope"}, "-", "-", "-", "-", "Scope", "-"},
    };
    for (const Case& c : cases) {
        GameObject* o = engine.New("holder");
        for (const std::string& name : c.components) {
            // It has no registration to be found by name, so it is added through its C++ type.
            if (name == "AimedLauncher") o->Add<AimedLauncher>();
            else o->AddByType(*TypeRegistry::Instance().Find(name));
        }
        const std::string what = ::testing::PrintToString(c.components);
        EXPECT_EQ(FoundName<Weapon>(*o), c.weapon) << what;
        EXPECT_EQ(FoundName<Rifle>(*o), c.rifle) << what;
        EXPECT_EQ(FoundName<Sniper>(*o), c.sniper) << what;
        EXPECT_EQ(FoundName<Launcher>(*o), c.launcher) << what;
        EXPECT_EQ(FoundName<Scope>(*o), c.scope) << what;
        EXPECT_EQ(o->Find<Aimable>() != nullptr, c.aimable != "-") << what;
        std::vector<Weapon*> all;
        o->FindAll<Weapon>(all);
        // Every name in the table except Scope is some kind of Weapon, so {"Scope", "Sniper"}
        // expects 1 and {"Rifle", "Sniper"} expects 2.
        EXPECT_EQ(all.size(), static_cast<size_t>(std::count_if(c.components.begin(), c.components.end(),
                                                               [](const std::string& n) { return n != "Scope"; })))
            << what;
    }
}

TEST(Lookup, FindInParentsAndFindInChildrenWalkTheHierarchyByTypeChain) {
    Engine engine;
    GameObject* root = engine.New("root");
    GameObject* mid = engine.New("mid", root);
    GameObject* leaf = engine.New("leaf", mid);
    root->Add<Sniper>();
    leaf->Add<Scope>();
    // Neither leaf nor mid holds a Rifle, so the search climbs two levels to the root, whose
    // Sniper counts as one.
    EXPECT_EQ(leaf->FindInParents<Rifle>(), root->Find<Sniper>());
    EXPECT_EQ(leaf->FindInParents<Launcher>(), nullptr);
    EXPECT_EQ(root->FindInChildren<Scope>(), leaf->Find<Scope>());
    // mid has no components and its only child holds a Scope, so the Weapon can only come from the
    // top of the hierarchy.
    EXPECT_EQ(mid->FindFromRoot<Weapon>(), root->Find<Weapon>());
}

TEST(Lookup, ARegistrationThatLeavesOutItsBaseIsReported) {
    Engine engine;
    TypeInfo forgetful;
    forgetful.name = "Forgetful";
    forgetful.kind = TypeKind::Component;
    forgetful.createComponent = [] { return std::unique_ptr<Component>(new Forgetful()); };
    // This asks C++ for the real inheritance, while the chain sealed below names no base. The
    // report comes from the two disagreeing.
    forgetful.isInstance = [](const Component* c) { return dynamic_cast<const Forgetful*>(c) != nullptr; };
    forgetful.SealChain();
    const std::vector<const TypeInfo*> family = {StaticTypeOf<Weapon>(), StaticTypeOf<Rifle>(), StaticTypeOf<Sniper>(),
                                                 StaticTypeOf<Launcher>(), StaticTypeOf<Scope>()};
    // The five proper registrations give no report by themselves, so whatever appears below is due
    // to Forgetful.
    EXPECT_TRUE(TypeRegistry::ChainMismatches(family).empty());
    std::vector<const TypeInfo*> withForgetful = family;
    withForgetful.push_back(&forgetful);
    // The comparison depends on order: Weapon stands before Rifle in the family, and so does its
    // message.
    const std::vector<std::string> problems = TypeRegistry::ChainMismatches(withForgetful);
    // A Rifle and a Weapon in C++, neither by its registration.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "\"Forgetful\" derives from \"Weapon\" but its registration does not name it as a base",
                            "\"Forgetful\" derives from \"Rifle\" but its registration does not name it as a base"}));
}

TEST(Lookup, LiveListFollowsEnablingDisablingDeactivationAndDestruction) {
    Engine engine;
    GameObject* a = engine.New("a");
    GameObject* b = engine.New("b");
    auto* sniper = a->Add<Sniper>();
    auto* rifle = b->Add<Rifle>();
    auto* launcher = b->Add<Launcher>();
    // Asks the engine again on each call, so every check sees the list as it is at that moment.
    auto names = [&engine] {
        std::vector<std::string> out;
        for (Weapon* w : engine.Live<Weapon>()) out.push_back(w->Type()->name);
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(), (Names{"Sniper", "Rifle", "Launcher"}));  // what was enabled before the first ask
    EXPECT_EQ(engine.Live<Rifle>().size(), 2u);
    rifle->SetEnabled(false);
    EXPECT_EQ(names(), (Names{"Sniper", "Launcher"}));
    EXPECT_EQ(engine.Live<Rifle>().size(), 1u);
    // Takes the Launcher off the list without disabling the component itself; the Rifle is already
    // off.
    b->SetActive(false);
    EXPECT_EQ(names(), (Names{"Sniper"}));
    b->SetActive(true);
    // Reactivating b brought back only the Launcher, since the Rifle was still disabled. Enabled
    // last, the Rifle now comes after it: the list follows the order of enabling, not of adding.
    rifle->SetEnabled(true);
    EXPECT_EQ(names(), (Names{"Sniper", "Launcher", "Rifle"}));
    engine.Destroy(sniper);
    engine.Step(0.02);
    EXPECT_EQ(names(), (Names{"Launcher", "Rifle"}));
    engine.Destroy(b);
    engine.Step(0.02);
    EXPECT_TRUE(engine.Live<Weapon>().empty());
    GameObject* c = engine.New("c");
    c->Add<AimedLauncher>();  // made in code, listed as the Launcher it is
    EXPECT_EQ(engine.Live<Launcher>().size(), 1u);
    (void)launcher;
}

TEST(Lookup, ServicesAreTheSameOnePerEngine) {
    struct Counter : EngineService {
        int n = 0;
    };
    for (int session = 0; session < 2; ++session) {
        Engine engine;
        // FindService only looks and gives null when there is none; Service makes the service on
        // first use. In the second session this also shows that the first engine's Counter is
        // gone.
        EXPECT_EQ(engine.FindService<Counter>(), nullptr);
        Counter& c = engine.Service<Counter>();
        ++c.n;
        EXPECT_EQ(&engine.Service<Counter>(), &c);
        EXPECT_EQ(engine.FindService<Counter>()->n, 1);  // a fresh one each session
    }
}
