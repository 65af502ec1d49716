/*
 * Checks transform hierarchy arithmetic with small poses whose results can be worked out by hand,
 * mostly quarter turns about Y and whole-number offsets. The objects are created in a fresh
 * runtime and read back straight after each change, with no frame run in between, so world poses
 * and active state have to be up to date at once. Each step in a test builds on the pose left by
 * the one before it.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

class Transforms : public TestSupport::RuntimeTest {};

TEST_F(Transforms, ChildPoseFollowsParent) {
    auto* parent = GameObject::Create("parent")->transform();
    auto* child = GameObject::Create("child", parent)->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetRotation(Quaternion::Euler(0, 90, 0));  // +Z turns toward +X
    child->SetLocalPosition({0, 0, 2});
    // The child sits 2 along the parent's own Z, which the turn maps to +X: 10 + 2 = 12.
    EXPECT_EQ(child->position(), Vector3(12, 0, 0));
    EXPECT_EQ(child->forward(), Vector3::right());
    EXPECT_EQ(parent->InverseTransformPoint(child->position()), Vector3(0, 0, 2));
    EXPECT_EQ(parent->TransformDirection(Vector3::forward()), Vector3::right());
    EXPECT_EQ(parent->InverseTransformDirection(Vector3::right()), Vector3::forward());

    parent->SetLocalScale({2, 2, 2});
    // The parent's scale stretches the child's offset but not the parent's own position: 10 + 2 *
    // 2 = 14.
    EXPECT_EQ(child->position(), Vector3(14, 0, 0));
    EXPECT_EQ(parent->TransformVector({0, 0, 1}), Vector3(2, 0, 0));
    EXPECT_EQ(parent->localToWorldMatrix().MultiplyPoint(Vector3(0, 0, 2)), Vector3(14, 0, 0));
}

TEST_F(Transforms, SetParentKeepsWorldPoseOrLocalValues) {
    auto* a = GameObject::Create("a")->transform();
    auto* b = GameObject::Create("b")->transform();
    a->SetPosition({5, 0, 0});
    a->SetRotation(Quaternion::Euler(0, 45, 0));
    b->SetPosition({1, 2, 3});

    b->SetParent(a, true);
    EXPECT_EQ(b->position(), Vector3(1, 2, 3));
    // The parent is turned by 45 degrees, so keeping a world rotation of identity means the local
    // one had to change.
    EXPECT_EQ(b->rotation(), Quaternion::identity());

    // Detaching first makes b a root again, so the local position set next is not relative to a.
    b->SetParent(nullptr, true);
    b->SetLocalPosition({0, 0, 1});
    b->SetParent(a, false);
    EXPECT_EQ(b->localPosition(), Vector3(0, 0, 1));
    EXPECT_EQ(b->position(), a->TransformPoint({0, 0, 1}));
    EXPECT_EQ(a->Find("b"), b);
    EXPECT_EQ(b->GetPath(), "a/b");

    a->SetParent(b);  // a cycle is refused
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(Transforms, ParentingUnderAnInactiveObjectDeactivates) {
    struct Watch : Behaviour {
        int disables = 0;
        void OnDisable() override { ++disables; }
    };
    auto* off = GameObject::Create("off");
    off->SetActive(false);
    auto* go = GameObject::Create("go");
    auto* w = go->AddComponent<Watch>();
    go->transform()->SetParent(off->transform());
    EXPECT_FALSE(go->activeInHierarchy());
    // The component was enabled under an active object, so the move itself must deliver OnDisable,
    // and just once.
    EXPECT_EQ(w->disables, 1);
}

TEST_F(Transforms, LookAtTranslateAndRotate) {
    auto* t = GameObject::Create("t")->transform();
    t->LookAt(Vector3(0, 0, -10));
    EXPECT_EQ(t->forward(), Vector3::back());
    t->SetRotation(Quaternion::identity());
    t->Rotate(Vector3(0, 90, 0));
    t->Translate(Vector3::forward());  // in its own space: now along +X
    EXPECT_EQ(t->position(), Vector3(1, 0, 0));
    // World space ignores the 90 degree turn, so this step adds to Z where the previous one added
    // to X.
    t->Translate(Vector3::forward(), Space::World);
    EXPECT_EQ(t->position(), Vector3(1, 0, 1));
}
