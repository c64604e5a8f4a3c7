#include "Utilities/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace doziv;

TEST(NotificationCenter, DeliversByNameWithThePayload) {
    NotificationCenter center;
    std::vector<std::string> seen;
    auto token = center.addObserver("recordingDidStart",
                                    [&](const std::string& name, const NotificationCenter::Payload& p) {
                                        seen.push_back(name + ":" + p.dump());
                                    });
    center.post("recordingDidStart", {{"id", 7}});
    center.post("somethingElse", {{"id", 8}});
    center.post("recordingDidStart");
    EXPECT_EQ(seen, (std::vector<std::string>{"recordingDidStart:{\"id\":7}", "recordingDidStart:null"}));
}

TEST(NotificationCenter, TokenLifetimeControlsDelivery) {
    NotificationCenter center;
    int calls = 0;
    auto handler = [&](const std::string&, const NotificationCenter::Payload&) { ++calls; };
    {
        auto scoped = center.addObserver("n", handler);
        center.post("n");
    }
    center.post("n");
    EXPECT_EQ(calls, 1);  // destroyed token unregistered

    auto original = center.addObserver("n", handler);
    NotificationCenter::ObserverToken moved = std::move(original);
    original.reset();  // the moved-from token no longer owns the registration
    center.post("n");
    EXPECT_EQ(calls, 2);
    moved.reset();
    moved.reset();
    center.post("n");
    EXPECT_EQ(calls, 2);

    NotificationCenter::ObserverToken assigned = center.addObserver("n", handler);
    assigned = center.addObserver("n", handler);  // assignment drops the previous registration
    center.post("n");
    EXPECT_EQ(calls, 3);
}

TEST(NotificationCenter, TokenOutlivingItsCenterIsHarmless) {
    NotificationCenter::ObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver("n", [](const std::string&, const NotificationCenter::Payload&) {});
    }
    token.reset();
    SUCCEED();
}

TEST(NotificationCenter, HandlersMayAddAndRemoveObservers) {
    NotificationCenter center;
    std::vector<std::string> seen;
    NotificationCenter::ObserverToken self, victim, added;
    self = center.addObserver("n", [&](const std::string&, const NotificationCenter::Payload&) {
        seen.push_back("self");
        self.reset();    // removes itself while running
        victim.reset();  // removes one that has not run yet in this post
        added = center.addObserver(
            "n", [&](const std::string&, const NotificationCenter::Payload&) { seen.push_back("added"); });
    });
    victim = center.addObserver(
        "n", [&](const std::string&, const NotificationCenter::Payload&) { seen.push_back("victim"); });
    center.post("n");
    EXPECT_EQ(seen, (std::vector<std::string>{"self"}));  // the new observer joins from the next post
    center.post("n");
    EXPECT_EQ(seen, (std::vector<std::string>{"self", "added"}));
}

TEST(NotificationCenter, HandlersMayPostAgain) {
    NotificationCenter center;
    std::vector<std::string> seen;
    auto first =
        center.addObserver("first", [&](const std::string& name, const NotificationCenter::Payload&) {
            seen.push_back(name);
            center.post("second");
        });
    auto second = center.addObserver(
        "second", [&](const std::string& name, const NotificationCenter::Payload&) { seen.push_back(name); });
    center.post("first");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST(NotificationCenter, DefaultCenterIsShared) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    int calls = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        "kernelTestPing", [&](const std::string&, const NotificationCenter::Payload&) { ++calls; });
    NotificationCenter::defaultCenter().post("kernelTestPing");
    EXPECT_EQ(calls, 1);
}
