// skelinfo: summarises a DragonBones skeleton + atlas pair as JSON, and renders one pose.
//
//   skelinfo SKELETON.json ATLAS.json
//   skelinfo SKELETON.json ATLAS.json --render OUT.png --armature NAME --animation NAME
//            --time SECONDS [--size WxH]
//
// The summary lists each armature's name, bones, slots (with their display names) and
// animations (name, duration in seconds, playTimes, event names). A bad file prints one line to
// stderr and exits 1; bad arguments exit 2; a missing offscreen GL context exits 3. The render
// poses the animation at the given time, fits the slots into the image (10 % margin) and writes
// a PNG through the engine's offscreen mode. Reads files by path; no search paths.
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "scene/Director.h"
#include "scene/Scene.h"
#include "skeleton/SkeletonFactory.h"
#include "skeleton/SkeletonParser.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace orb;
using namespace orb::skeleton;

namespace {

// An empty renderPath selects the JSON summary. An empty animation leaves the armature as the
// factory built it, and timeSec then has no effect. The size defaults hold unless --size replaces
// both.
struct Options {
    std::string skeleton, atlas;
    std::string renderPath, armature, animation;
    float timeSec = 0;
    int width = 512, height = 512;
};

// Returns the exit code for bad arguments, so a caller can print and leave main in one statement.
// A temporary string's c_str() is fine as `why`, since the temporary lives until the calling
// expression ends.
int usage(const char* why) {
    std::fprintf(stderr,
                 "skelinfo: %s\nusage: skelinfo SKELETON.json ATLAS.json [--render OUT.png "
                 "--armature NAME --animation NAME --time SECONDS [--size WxH]]\n",
                 why);
    return 2;
}

// ordered_json keeps keys in insertion order, so the order of the assignments here is the order of
// the printed output.
nlohmann::ordered_json summary(const DragonBonesData& data, const TextureAtlasData& atlas) {
    using oj = nlohmann::ordered_json;
    oj out;
    out["name"] = data.name;
    out["version"] = data.version;
    out["frameRate"] = data.frameRate;
    out["atlas"] = {
        {"name", atlas.name}, {"imagePath", atlas.imagePath}, {"regions", atlas.regions.size()}};
    oj arms = oj::array();
    for (const ArmatureData& a : data.armatures) {
        oj arm;
        arm["name"] = a.name;
        oj bones = oj::array();
        for (const BoneData& b : a.bones)
            bones.push_back(b.name);
        arm["bones"] = bones;
        // The result may be null. Slots are then still listed, with an empty displays array.
        const SkinData* skin = a.findSkin("");
        oj slots = oj::array();
        // Walks by index because slotDisplays runs parallel to the armature's slots: entry i holds
        // the displays of slot i.
        for (size_t i = 0; i < a.slots.size(); ++i) {
            oj names = oj::array();
            if (skin)
                for (const DisplayData& d : skin->slotDisplays[i])
                    names.push_back(d.name);
            // nlohmann turns a braced list of pairs that start with a string into an object, so
            // this appends one object and not nested arrays.
            slots.push_back({{"name", a.slots[i].name}, {"displays", names}});
        }
        arm["slots"] = slots;
        oj anims = oj::array();
        for (const AnimationData& an : a.animations) {
            oj events = oj::array();
            // Actions of other types are left out. An event name that fires twice in the animation
            // is listed twice.
            for (const ActionData& e : an.actions)
                if (e.type == ActionData::Type::Frame) events.push_back(e.name);
            anims.push_back({{"name", an.name},
                             {"duration", an.duration},
                             {"playTimes", an.playTimes},
                             {"events", events}});
        }
        arm["animations"] = anims;
        arms.push_back(arm);
    }
    out["armatures"] = arms;
    return out;
}

// Builds and poses the scene in launch(), which app.run() calls. The two public flags let main
// tell a run that never reached launch() from one where the build failed.
class RenderApp : public Application {
public:
    explicit RenderApp(const Options& o) : o_(o) {}
    bool launched = false, ok = false;

    bool launch() override {
        launched = true;
        Director* d = Director::getInstance();
        // Frame and design resolution are equal, so one design unit is one output pixel and the
        // fitting below can work directly in o_.width and o_.height.
        d->setFrameSize(float(o_.width), float(o_.height));
        d->setDesignResolutionSize(float(o_.width), float(o_.height), ResolutionPolicy::ShowAll);
        // The factory loads both files by path itself; the data main parsed for its checks is not
        // passed in.
        if (!factory_.loadDragonBonesData(o_.skeleton) || !factory_.loadTextureAtlasData(o_.atlas))
            return false;
        display_ = factory_.buildArmatureDisplay(o_.armature);
        if (!display_) return false;
        Animation* anim = display_->getAnimation();
        if (!o_.animation.empty()) {
            if (!anim->fadeIn(o_.animation, 0)) return false;
            display_->getArmature()->advanceTime(o_.timeSec);
        }
        display_->pause(); // hold the pose through the frame the run steps
        // Measured after the animation has been advanced, so the fit follows the requested pose
        // and not the one the display was built with.
        const Rect box = display_->getSlotBounds();
        float scale = 1;
        // An empty box would divide by zero, so it keeps scale 1. Otherwise the tighter axis
        // decides: a 200x400 box in 512x512 gives ratios 2.56 and 1.28, hence 0.9 * 1.28 = 1.152,
        // and the height fills 460.8 pixels with 25.6 free at each end.
        if (box.size.width > 0 && box.size.height > 0)
            scale = 0.9f * std::min(o_.width / box.size.width, o_.height / box.size.height);
        display_->setScale(scale);
        // Puts the box's centre on the image's centre. The box is in unscaled units, so its
        // midpoint is scaled first: with midpoint x 100 and scale 1.152, x becomes 256 - 115.2 =
        // 140.8.
        display_->setPosition(o_.width * 0.5f - box.getMidX() * scale,
                              o_.height * 0.5f - box.getMidY() * scale);
        auto scene = Scene::create();
        scene->addChild(display_);
        d->runWithScene(scene);
        // Set last, so each early return above leaves it false.
        ok = true;
        return true;
    }

private:
    Options o_;
    SkeletonFactory factory_;
    RefPtr<ArmatureDisplay> display_;
};

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference and advances it, so the loop does not see the value as an
        // argument of its own. The value is taken even if it starts with a dash, as in "--time
        // -1".
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        const char* v = nullptr;
        // Options that take a value must be listed here as well as in the chain below. One missing
        // here would reach its branch with v still null.
        if (a == "--render" || a == "--armature" || a == "--animation" || a == "--time" ||
            a == "--size") {
            v = value(a.c_str());
            if (!v) return usage(("missing value for " + a).c_str());
        }
        if (a == "--render")
            o.renderPath = v;
        else if (a == "--armature")
            o.armature = v;
        else if (a == "--animation")
            o.animation = v;
        else if (a == "--time")
            o.timeSec = std::strtof(v, nullptr);
        else if (a == "--size") {
            // "800x600" converts two numbers and passes; "800" converts one and is refused, and
            // "0x600" fails the positive check.
            if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0)
                return usage("--size takes WxH");
        } else if (!a.empty() && a[0] == '-')
            return usage(("unknown option " + a).c_str());
        else
            positional.push_back(a);
    }
    // Counted after the loop, so options may stand before, between or after the two paths. The
    // first path is the skeleton.
    if (positional.size() != 2) return usage("expected SKELETON.json and ATLAS.json");
    // Command-line paths are relative to the working directory, not to search paths.
    o.skeleton = std::filesystem::absolute(positional[0]).string();
    o.atlas = std::filesystem::absolute(positional[1]).string();
    // An unset path stays empty because the emptiness is tested later to choose the mode.
    if (!o.renderPath.empty()) o.renderPath = std::filesystem::absolute(o.renderPath).string();

    // Our own one-line messages replace the library's log lines.
    setLogLevel(LogLevel::Silent);
    FileUtils* fu = FileUtils::getInstance();
    std::string error;
    for (const std::string* p : {&o.skeleton, &o.atlas})
        if (!fu->isFileExist(*p)) {
            std::fprintf(stderr, "skelinfo: %s: no such file\n", p->c_str());
            return 1;
        }
    // Both files are parsed before the mode is chosen, so a malformed one is reported with the
    // parser's reason in render mode too, not with the general message after the run.
    auto data = parseDragonBonesData(fu->getStringFromFile(o.skeleton), o.skeleton, &error);
    if (!data) {
        std::fprintf(stderr, "skelinfo: %s: %s\n", o.skeleton.c_str(), error.c_str());
        return 1;
    }
    auto atlas = parseTextureAtlasData(fu->getStringFromFile(o.atlas), o.atlas, &error);
    if (!atlas) {
        std::fprintf(stderr, "skelinfo: %s: %s\n", o.atlas.c_str(), error.c_str());
        return 1;
    }

    // The summary needs no Application, and so no GL context. Without --render, the other render
    // options are accepted but have no effect.
    if (o.renderPath.empty()) {
        std::printf("%s\n", summary(*data, *atlas).dump(2).c_str());
        return 0;
    }

    // Checked before the run so that a mistyped name gets its own message; inside launch() it
    // could only end in the general build failure.
    const ArmatureData* arm = data->findArmature(o.armature);
    if (!arm) {
        std::fprintf(stderr, "skelinfo: %s: no armature \"%s\"\n", o.skeleton.c_str(),
                     o.armature.c_str());
        return 1;
    }
    if (!o.animation.empty() && !arm->findAnimation(o.animation)) {
        std::fprintf(stderr, "skelinfo: %s: armature \"%s\" has no animation \"%s\"\n",
                     o.skeleton.c_str(), arm->name.c_str(), o.animation.c_str());
        return 1;
    }
    RenderApp app(o);
    RunConfig cfg;
    cfg.mode = RunMode::Offscreen;
    cfg.windowSize = Size(float(o.width), float(o.height));
    // One frame is enough because launch() has already set the pose and paused it.
    cfg.maxFrames = 1;
    cfg.capturePath = o.renderPath;
    cfg.realAudio = false;
    cfg.clearColor = Color4F{0, 0, 0, 1};
    const int rc = app.run(cfg);
    // Tested before app.ok, which is also false when launch() was never reached; the other order
    // would report a missing context as a build failure.
    if (rc != 0 && !app.launched) {
        std::fprintf(stderr, "skelinfo: no offscreen GL context to render with\n");
        return 3;
    }
    if (!app.ok) {
        std::fprintf(stderr, "skelinfo: %s: the armature or its atlas image could not be built\n",
                     o.skeleton.c_str());
        return 1;
    }
    if (!fu->isFileExist(o.renderPath)) {
        std::fprintf(stderr, "skelinfo: %s: could not write the image\n", o.renderPath.c_str());
        return 1;
    }
    return 0;
}
