// Skeleton factory: file loading, atlas images, and building armatures with their slot sprites.
//
// Image placement: with W×H the untrimmed image, (px, py) the pivot measured from the image's
// top-left and (frameX, frameY) the trim offset, the packed pixels' top-left corner sits at
// (−px·W − frameX, py·H + frameY) in display space (y up), spanning the packed size; everything
// is divided by the atlas scale. Texture coordinates follow the region (turned back when stored
// rotated), matching the engine's sprite convention, over the atlas's declared width and height
// (the image's pixel size when the file gives none).
#include "skeleton/SkeletonFactory.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "skeleton/SkeletonParser.h"

#include <unordered_map>

namespace orb::skeleton {

namespace {

// Turns skeleton and atlas files into armatures, with or without sprites. A load resolves the
// path, gets parsed data from a process-wide store that checks the file's text, and records a
// named entry in the factory; an atlas entry also holds its texture and scale. Building picks a
// skeleton entry, creates the armature from its shared data, then looks up a texture region for
// each image display and lays out a quad for it. Atlases must be loaded before a display is built,
// because regions are matched at that moment and a display without one gets no sprite.
constexpr const char* kTag = "SKELETON";

// Parsed files kept for the process, so a new game (which builds every character again) parses
// nothing. Keyed by resolved path; the text is kept and compared so that a file rewritten in
// place is parsed afresh. Parsed data is never changed after parsing, so every factory shares it.
template <typename Data> struct ParsedFile {
    // Full file text, kept because a hit is decided by comparing it with what is on disk now, not
    // by a timestamp or hash.
    std::string text;
    std::shared_ptr<Data> data;
};
// Separate maps, since the two kinds of file parse to different record types; the same path in
// both cannot collide.
struct ParsedCache {
    std::unordered_map<std::string, ParsedFile<DragonBonesData>> skeletons;
    std::unordered_map<std::string, ParsedFile<TextureAtlasData>> atlases;
};
// Built on first use and shared by all factories in the process. Access takes no lock, which is
// why loading belongs to the main thread.
ParsedCache& parsedCache() {
    static ParsedCache cache;
    return cache;
}

// Reads the file on each call and saves only the parsing: equal text returns the stored pointer,
// different text is parsed and replaces the entry. Holders of the earlier data keep it alive
// through their own shared_ptr.
template <typename Data, typename Parse>
std::shared_ptr<Data> parsedOnce(std::unordered_map<std::string, ParsedFile<Data>>& files,
                                 const std::string& full, const std::string& path, Parse parse) {
    std::string text = FileUtils::getInstance()->getStringFromFile(full);
    auto it = files.find(full);
    if (it != files.end() && it->second.text == text) return it->second.data;
    auto data = parse(text, path);
    // A failed parse stores nothing, so an earlier good entry stays and the next call tries again.
    if (!data) return nullptr;
    // The text is moved only after parse has read it; moving it sooner would hand the parser an
    // empty string.
    files[full] = {std::move(text), data};
    return data;
}

// Keeps the trailing slash so a file name can be appended directly: "ui/hero/atlas.json" gives
// "ui/hero/". A path without a slash gives an empty string, leaving the appended name as it is.
std::string dirOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

BlendFunc blendFor(const std::string& mode) {
    // Textures are premultiplied, so "add" is (ONE, ONE).
    if (mode == "add") return {blend::kOne, blend::kOne};
    // Gives src·dst + dst·(1 − alpha), so a fully transparent premultiplied pixel (all zeros)
    // leaves the background unchanged.
    if (mode == "multiply") return {blend::kDstColor, blend::kOneMinusSrcAlpha};
    // Gives src + dst·(1 − src): 0.5 over 0.5 becomes 0.75, and the sum cannot pass 1 for inputs
    // in 0..1.
    if (mode == "screen") return {blend::kOne, blend::kOneMinusSrcColor};
    // An empty mode and any name not matched above draw as normal.
    return BlendFunc::NORMAL;
}

// Builds one display's sprite, quad corners and texture coordinates. Corners and uvs share one
// order, top-left, bottom-left, top-right, bottom-right; changing it in one array alone would
// distort the image.
ArmatureDisplay::Piece makePiece(Texture* tex, const TextureAtlasData& atlas,
                                 const TextureRegion& r, const DisplayData& d, float atlasScale,
                                 const BlendFunc& blend) {
    ArmatureDisplay::Piece p;
    const Size shown = r.displaySize(), full = r.originalSize();
    // The rectangle takes its origin from the stored block but its size as shown, with the
    // rotation passed separately. A block stored 40×60 and rotated is passed as 60×40.
    p.sprite = Sprite::createWithTexture(tex, Rect(r.x, r.y, shown.width, shown.height), r.rotated);
    if (!p.sprite) return p;
    const float inv = 1.0f / atlasScale;
    // The content size is the whole (untrimmed) image, in armature units.
    p.sprite->setContentSize(full * inv);
    p.sprite->setBlendFunc(blend);

    // Example: a 100×80 image, pivot (0.5, 0.5), frame offset (−10, −4), packed size 60×40, scale
    // 2. left = (−50 + 10)/2 = −20 and top = (40 − 4)/2 = 18, so the quad spans x −20..10 and y
    // 18..−2.
    const float left = (-d.pivot.x * full.width - r.frameX) * inv;
    const float top = (d.pivot.y * full.height + r.frameY) * inv;
    const float w = shown.width * inv, h = shown.height * inv;
    p.corners[0] = {left, top};
    p.corners[1] = {left, top - h};
    p.corners[2] = {left + w, top};
    p.corners[3] = {left + w, top - h};

    // Regions are in the atlas file's pixels: its declared size wins over the image's (an image
    // resampled for another resolution keeps the same file).
    const float tw = atlas.width > 0 ? atlas.width : float(tex->getPixelsWide());
    const float th = atlas.height > 0 ? atlas.height : float(tex->getPixelsHigh());
    if (!r.rotated) {
        // v grows downward like the atlas pixels, so v0 is the top edge. With x = 64, width = 32
        // and an atlas 256 wide, u runs from 0.25 to 0.375.
        const float u0 = r.x / tw, u1 = (r.x + r.width) / tw;
        const float v0 = r.y / th, v1 = (r.y + r.height) / th;
        p.uvs[0] = {u0, v0};
        p.uvs[1] = {u0, v1};
        p.uvs[2] = {u1, v0};
        p.uvs[3] = {u1, v1};
    } else {
        // Stored turned 90° clockwise: the shown top-left is the block's top-right.
        const float s0 = r.x / tw, s1 = (r.x + r.width) / tw;
        const float t0 = r.y / th, t1 = (r.y + r.height) / th;
        // In corner order this visits the block's top-right, top-left, bottom-right and
        // bottom-left, which turns the image back upright. s and t span the stored width and
        // height, not the shown ones.
        p.uvs[0] = {s1, t0};
        p.uvs[1] = {s0, t0};
        p.uvs[2] = {s1, t1};
        p.uvs[3] = {s0, t1};
    }
    return p;
}

} // namespace

// Entries already held by factories keep their data through shared_ptr; only later loads have to
// parse again.
void SkeletonFactory::forgetParsedFiles() {
    parsedCache().skeletons.clear();
    parsedCache().atlases.clear();
}

SkeletonFactory::SkeletonFactory() = default;
SkeletonFactory::~SkeletonFactory() = default;

DragonBonesData* SkeletonFactory::loadDragonBonesData(const std::string& path,
                                                      const std::string& name) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        ORB_LOGE(kTag, "%s: skeleton file not found", path.c_str());
        return nullptr;
    }
    // A repeat load returns the existing entry without reading the file, so a rewritten file is
    // not noticed here until clear(). An empty name accepts the file under whatever name it was
    // first loaded; a different name adds a second entry sharing the same parsed data.
    for (const auto& e : skeletons_)
        if (e.fullPath == full && (name.empty() || e.name == name)) return e.data.get();
    auto data = parsedOnce(parsedCache().skeletons, full, path,
                           [](const std::string& text, const std::string& source) {
                               return parseDragonBonesData(text, source);
                           });
    if (!data) return nullptr;
    skeletons_.push_back({name.empty() ? data->name : name, full, data});
    return data.get();
}

TextureAtlasData* SkeletonFactory::loadTextureAtlasData(const std::string& path,
                                                        const std::string& name, float scale) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        ORB_LOGE(kTag, "%s: atlas file not found", path.c_str());
        return nullptr;
    }
    for (const auto& e : atlases_)
        if (e.fullPath == full && (name.empty() || e.name == name)) return e.data.get();
    auto atlas = parsedOnce(parsedCache().atlases, full, path,
                            [](const std::string& text, const std::string& source) {
                                return parseTextureAtlasData(text, source);
                            });
    if (!atlas) return nullptr;
    // The image is looked up beside the resolved atlas file, not beside the path as the caller
    // wrote it.
    const std::string image = dirOf(full) + atlas->imagePath;
    Texture* tex = TextureCache::getInstance()->addImage(image);
    if (!tex) {
        ORB_LOGE(kTag, "%s: atlas image %s cannot be loaded", path.c_str(), image.c_str());
        // No entry is added without an image, so findRegion can rely on each entry having a
        // texture. The parsed atlas stays in the shared store, and a retry skips the parsing.
        return nullptr;
    }
    AtlasEntry e;
    e.name = name.empty() ? atlas->name : name;
    e.fullPath = full;
    e.data = atlas;
    e.texture = tex;
    // Zero or a negative scale selects the atlas's own.
    e.scale = scale > 0 ? scale : atlas->scale;
    atlases_.push_back(std::move(e));
    return atlas.get();
}

// Searches newest first, so a later load overrides an earlier one. Names are compared with the
// entry's registered name, and an older entry of the same name is still tried when the newer lacks
// the armature. The result points into skeletons_ and is valid only until that vector changes; arm
// is written only on success.
const SkeletonFactory::SkeletonEntry*
SkeletonFactory::findSkeleton(const std::string& armatureName, const std::string& dbName,
                              const ArmatureData** arm) const {
    for (auto it = skeletons_.rbegin(); it != skeletons_.rend(); ++it) {
        if (!dbName.empty() && it->name != dbName) continue;
        if (const ArmatureData* a = it->data->findArmature(armatureName)) {
            *arm = a;
            return &*it;
        }
    }
    return nullptr;
}

const SkeletonFactory::AtlasEntry* SkeletonFactory::findRegion(const std::string& preferred,
                                                               const std::string& region,
                                                               const TextureRegion** out) const {
    // The first pass looks only in atlases with the preferred name, the second in all of them.
    // This keeps two characters that both have a region called "head" from taking each other's,
    // while still allowing regions from a shared atlas.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = atlases_.rbegin(); it != atlases_.rend(); ++it) {
            if (pass == 0 && it->name != preferred) continue;
            if (const TextureRegion* r = it->data->findRegion(region)) {
                *out = r;
                return &*it;
            }
        }
    return nullptr;
}

std::unique_ptr<Armature> SkeletonFactory::buildArmature(const std::string& armatureName,
                                                         const std::string& dbName,
                                                         const std::string& skinName) {
    const ArmatureData* arm = nullptr;
    const SkeletonEntry* e = findSkeleton(armatureName, dbName, &arm);
    if (!e) {
        ORB_LOGE(kTag, "no armature \"%s\" in the loaded skeletons%s%s", armatureName.c_str(),
                 dbName.empty() ? "" : " named ", dbName.c_str());
        return nullptr;
    }
    // An armature without skins yields null even for the empty name, and that null is passed on to
    // Armature.
    const SkinData* skin = arm->findSkin(skinName);
    if (!skin && !skinName.empty()) {
        ORB_LOGW(kTag, "armature \"%s\" has no skin \"%s\"; using the default", arm->name.c_str(),
                 skinName.c_str());
        skin = arm->findSkin("");
    }
    return std::make_unique<Armature>(e->data, *arm, skin);
}

RefPtr<ArmatureDisplay> SkeletonFactory::buildArmatureDisplay(const std::string& armatureName,
                                                              const std::string& dbName,
                                                              const std::string& skinName) {
    auto armature = buildArmature(armatureName, dbName, skinName);
    if (!armature) return nullptr;
    const std::string& dataName = armature->getData().name;
    std::vector<std::vector<ArmatureDisplay::Piece>> pieces(armature->getSlots().size());
    int missing = 0;
    std::string firstMissing;
    for (const Slot* slot : armature->getSlots()) {
        // Indexed by the slot's own index rather than its position in this loop, so the lists do
        // not depend on the order of getSlots().
        auto& list = pieces[slot->getIndex()];
        list.resize(slot->getDisplayCount());
        for (size_t j = 0; j < slot->getDisplayCount(); ++j) {
            const DisplayData* d = slot->getDisplayDataAt(j);
            // Skipped displays leave a default Piece in place, so position j in the list still
            // matches the slot's display index.
            if (d->type != DisplayData::Type::Image) continue;
            const TextureRegion* r = nullptr;
            const AtlasEntry* atlas = findRegion(dataName, d->path, &r);
            if (!atlas) {
                // Counts each missing region but keeps only the first name, giving one log line
                // per build instead of one per display.
                if (missing++ == 0) firstMissing = d->path;
                continue;
            }
            list[j] = makePiece(atlas->texture.get(), *atlas->data, *r, *d, atlas->scale,
                                blendFor(slot->getData().blendMode));
        }
    }
    // Must come before the return, which moves the armature away while this message still needs
    // its name.
    if (missing)
        ORB_LOGW(kTag, "armature \"%s\": %d display(s) have no texture region (first: \"%s\")",
                 armature->getName().c_str(), missing, firstMissing.c_str());
    return ArmatureDisplay::create(std::move(armature), std::move(pieces));
}

// When several entries share a name, the newest wins, as in building.
DragonBonesData* SkeletonFactory::getDragonBonesData(const std::string& name) const {
    for (auto it = skeletons_.rbegin(); it != skeletons_.rend(); ++it)
        if (it->name == name) return it->data.get();
    return nullptr;
}

TextureAtlasData* SkeletonFactory::getTextureAtlasData(const std::string& name) const {
    for (auto it = atlases_.rbegin(); it != atlases_.rend(); ++it)
        if (it->name == name) return it->data.get();
    return nullptr;
}

// The entry holds the reference; a caller that keeps the texture beyond clear() needs its own.
Texture* SkeletonFactory::getTextureAtlasTexture(const std::string& name) const {
    for (auto it = atlases_.rbegin(); it != atlases_.rend(); ++it)
        if (it->name == name) return it->texture.get();
    return nullptr;
}

// Leaves the process-wide parsed store alone, so loading the same unchanged files again costs a
// read and a comparison but no parse.
void SkeletonFactory::clear() {
    skeletons_.clear();
    atlases_.clear();
}

} // namespace orb::skeleton
