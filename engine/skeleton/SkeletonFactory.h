// SkeletonFactory: loads skeleton and atlas files and builds armatures and display nodes.
//
// Files resolve through FileUtils (search paths); an atlas image loads through the TextureCache,
// so loading the same atlas again (here or in another factory) decodes nothing new, and the same
// resolved file is parsed once per process: every factory shares the parsed data of a file whose
// text is unchanged (forgetParsedFiles drops that store). The factory keeps its parsed data;
// armatures and displays it builds share that data and outlive the factory. Each animated object
// owns its own factory (plain object, not ref-counted). Failures log one "SKELETON" line and return
// null. Main thread only.
#pragma once

#include "base/Ref.h"
#include "render/Texture.h"
#include "skeleton/ArmatureDisplay.h"
#include "skeleton/SkeletonData.h"

#include <memory>
#include <string>
#include <vector>

namespace orb::skeleton {

class SkeletonFactory {
public:
    SkeletonFactory();
    ~SkeletonFactory();
    SkeletonFactory(const SkeletonFactory&) = delete;
    SkeletonFactory& operator=(const SkeletonFactory&) = delete;

    // Loads the skeleton file at `path` under `name` ("": the data's own name). Returns the data
    // (owned by the factory), or null when the file is missing or bad.
    DragonBonesData* loadDragonBonesData(const std::string& path, const std::string& name = "");
    // Loads the atlas file at `path` and its image under `name` ("": the atlas's own name) at
    // `scale` (0: the atlas's own). Null when the file or its image is missing or bad.
    TextureAtlasData* loadTextureAtlasData(const std::string& path, const std::string& name = "",
                                           float scale = 0);

    // Builds a display node of armature `armatureName` ("": the first) from the skeleton named
    // `dragonBonesName` ("": the newest that has it) with skin `skinName` ("": the default).
    // Null (one log line) when there is no such armature.
    RefPtr<ArmatureDisplay> buildArmatureDisplay(const std::string& armatureName,
                                                 const std::string& dragonBonesName = "",
                                                 const std::string& skinName = "");
    // The same armature without sprites (pose and animation only). Null when absent.
    std::unique_ptr<Armature> buildArmature(const std::string& armatureName,
                                            const std::string& dragonBonesName = "",
                                            const std::string& skinName = "");

    // Loaded data by name (null when absent).
    DragonBonesData* getDragonBonesData(const std::string& name) const;
    TextureAtlasData* getTextureAtlasData(const std::string& name) const;
    // The image of the atlas named `name` (null when absent).
    Texture* getTextureAtlasTexture(const std::string& name) const;
    // Forgets every loaded file (built displays keep what they use).
    void clear();
    // Drops the parsed files every factory shares (tests; built displays keep what they use).
    static void forgetParsedFiles();

private:
    struct SkeletonEntry {
        std::string name, fullPath;
        std::shared_ptr<DragonBonesData> data;
    };
    struct AtlasEntry {
        std::string name, fullPath;
        std::shared_ptr<TextureAtlasData> data;
        RefPtr<Texture> texture;
        float scale = 1;
    };
    const SkeletonEntry* findSkeleton(const std::string& armatureName,
                                      const std::string& dragonBonesName,
                                      const ArmatureData** arm) const;
    const AtlasEntry* findRegion(const std::string& preferredAtlas, const std::string& region,
                                 const TextureRegion** out) const;

    std::vector<SkeletonEntry> skeletons_;
    std::vector<AtlasEntry> atlases_;
};

} // namespace orb::skeleton
