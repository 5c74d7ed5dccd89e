// Reads DragonBones skeleton JSON (versions 4.x and 5.x) and texture-atlas JSON into records.
//
// Converts once, here, to the engine's convention: y up (y → −y), angles to radians with their
// sign flipped (clockwise in the files stays clockwise on screen), frames to seconds. Layouts are
// told apart per timeline by structure (4.5/5.0 `frame` lists, 5.5 split channels), not by the
// version string. Features beyond the subset (meshes, IK, FFD, nested armatures, ...) are
// skipped with one log line per file. Never throws: malformed JSON, missing keys and unknown
// versions return null, log one "SKELETON" line and fill `error` (when given). No state.
#pragma once

#include "skeleton/SkeletonData.h"

#include <memory>
#include <string>
#include <string_view>

namespace orb::skeleton {

// Parses a skeleton file's text; `source` names it in messages. Null on any error.
std::shared_ptr<DragonBonesData> parseDragonBonesData(std::string_view text,
                                                      const std::string& source,
                                                      std::string* error = nullptr);

// Parses a texture-atlas file's text. Null on any error.
std::shared_ptr<TextureAtlasData> parseTextureAtlasData(std::string_view text,
                                                        const std::string& source,
                                                        std::string* error = nullptr);

} // namespace orb::skeleton
