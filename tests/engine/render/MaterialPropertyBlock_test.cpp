/*
 * Exercises the property block as a plain store keyed by integer id, then as a tint handed to a
 * mesh renderer. The first test needs no runtime, while the second uses the runtime fixture
 * because it creates a game object. No window is involved: the effect of the tint is read through
 * DrawColor, and the stored values through GetPropertyBlock.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TestRuntime.h"

using Engine::Color;
using Engine::MaterialPropertyBlock;

TEST(MaterialPropertyBlock, NamesMapToStableDistinctIdsAndValuesOverwriteByThem) {
    const int color = MaterialPropertyBlock::PropertyToID("Color_Param");
    const int offset = MaterialPropertyBlock::PropertyToID("EffectOffset_Param");
    EXPECT_NE(color, offset);
    EXPECT_EQ(MaterialPropertyBlock::PropertyToID("Color_Param"), color);
    EXPECT_EQ(MaterialPropertyBlock::ColorId(), color);

    MaterialPropertyBlock block;
    EXPECT_TRUE(block.isEmpty());
    // A sentinel: a failed lookup must return false and also leave the output argument as it was.
    float f = -1.0f;
    EXPECT_FALSE(block.TryGetFloat(offset, f));
    EXPECT_EQ(f, -1.0f);
    block.SetFloat(offset, 0.1f);
    block.SetFloat(offset, 0.2f);
    block.SetColor(color, Color::red());
    EXPECT_FLOAT_EQ(block.GetFloat(offset), 0.2f);
    EXPECT_EQ(block.GetColor(color), Color::red());
    // A float and a colour under the same id are separate values.
    EXPECT_FALSE(block.TryGetFloat(color, f));
    block.Clear();
    EXPECT_TRUE(block.isEmpty());
}

class MeshRendererBlockTest : public TestSupport::RuntimeTest {};

TEST_F(MeshRendererBlockTest, TheColourTintMultipliesTheMaterialAndIsKeptHeadless) {
    auto* renderer = Engine::GameObject::Create("Ring")->AddComponent<Engine::MeshRenderer>();
    renderer->material.color = {0.5f, 0.8f, 1.0f, 1.0f};
    EXPECT_EQ(renderer->DrawColor(), renderer->material.color);
    EXPECT_FALSE(renderer->HasPropertyBlock());

    MaterialPropertyBlock block;
    // Worked per channel against the material: 0.5 * 0.5 = 0.25, 0.8 * 0.5 = 0.4, 1.0 * 0 = 0, and
    // alpha 1.0 * 0.5 = 0.5, so alpha is multiplied like the rest.
    block.SetColor(MaterialPropertyBlock::ColorId(), {0.5f, 0.5f, 0.0f, 0.5f});
    block.SetFloat(MaterialPropertyBlock::PropertyToID("EffectOffset_Param"), 0.25f);
    renderer->SetPropertyBlock(block);
    block.Clear();  // the renderer keeps its own copy
    EXPECT_TRUE(renderer->HasPropertyBlock());
    const Color drawn = renderer->DrawColor();
    EXPECT_FLOAT_EQ(drawn.r, 0.25f);
    EXPECT_FLOAT_EQ(drawn.g, 0.4f);
    EXPECT_FLOAT_EQ(drawn.b, 0.0f);
    EXPECT_FLOAT_EQ(drawn.a, 0.5f);
    // The float plays no part in DrawColor, so reading it back shows that the whole block was kept
    // and not just the tint.
    MaterialPropertyBlock read;
    renderer->GetPropertyBlock(read);
    EXPECT_FLOAT_EQ(read.GetFloat(MaterialPropertyBlock::PropertyToID("EffectOffset_Param")), 0.25f);
    EXPECT_EQ(renderer->material.color, Color(0.5f, 0.8f, 1.0f, 1.0f));  // the shared material is untouched
}
