// Cross-check of the generated skeletons against our own skeleton runtime: every file parses,
// and at sampled times of every animation each slot shows the same display at the same place
// as the generator's model says (the runtime is y up, the files and the model y down).
//
// This is the test that keeps the writer and the reader of the format in agreement.
#include "art/Characters.h"

#include "skeleton/Armature.h"
#include "skeleton/SkeletonParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ArtRuntime, EverySkeletonPosesLikeTheModel) {
    for (const assetgen::Skeleton& model : assetgen::buildSkeletons()) {
        SCOPED_TRACE(model.base);
        const fs::path dir = fs::path(ORB_TEST_ASSETS) / "db" / model.folder;
        std::string error;
        auto data = orb::skeleton::parseDragonBonesData(readFile(dir / (model.base + "_ske.json")),
                                                        model.base, &error);
        ASSERT_TRUE(data) << error;
        auto atlas = orb::skeleton::parseTextureAtlasData(
            readFile(dir / (model.base + "_tex.json")), model.base, &error);
        ASSERT_TRUE(atlas) << error;
        const orb::skeleton::ArmatureData* arm = data->findArmature("Armature");
        ASSERT_TRUE(arm);
        for (const auto& slot : arm->slots) {
            const orb::skeleton::SkinData* skin = arm->findSkin("");
            ASSERT_TRUE(skin);
            const int i = arm->findSlot(slot.name);
            for (const auto& d : skin->slotDisplays[static_cast<size_t>(i)])
                EXPECT_TRUE(atlas->findRegion(d.path.empty() ? d.name : d.path)) << d.name;
        }
        for (const assetgen::SkAnim& anim : model.anims) {
            SCOPED_TRACE(anim.name);
            ASSERT_TRUE(arm->findAnimation(anim.name));
            for (double f : {0.0, 0.13, 0.37, 0.61, 0.89}) {
                const double frame = f * anim.duration;
                SCOPED_TRACE(frame);
                orb::skeleton::Armature a(data, *arm, arm->findSkin(""));
                ASSERT_TRUE(a.getAnimation()->play(anim.name));
                a.advanceTime(static_cast<float>(frame / model.frameRate));
                for (const assetgen::SlotPose& want :
                     assetgen::poseSlots(model, anim.name, frame)) {
                    SCOPED_TRACE(want.slot);
                    const orb::skeleton::Slot* s = a.getSlot(want.slot);
                    ASSERT_TRUE(s);
                    EXPECT_EQ(s->getDisplayIndex(), want.displayIndex);
                    if (want.displayIndex < 0) continue;
                    const orb::Affine& m = s->getDisplayMatrix();
                    EXPECT_NEAR(m.tx, want.x, 0.01);
                    EXPECT_NEAR(m.ty, -want.y, 0.01);
                    EXPECT_NEAR(s->getColor().aM, want.alpha, 0.02);
                }
            }
        }
    }
}

} // namespace
