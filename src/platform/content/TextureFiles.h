#pragma once
// Where a texture named in content lives, and check-content's look at every one named.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"

namespace cl {

// content/textures/NAME.png; none for a name that is not a plain file name (a '/', '\', '.' or
// '..'), so a name in a content file never reaches outside the textures folder.
std::optional<std::filesystem::path> textureFile(const std::filesystem::path& contentDir, const std::string& name);

// Every "texture:NAME" in the scenes and templates: a problem for each one whose file is missing
// or does not load as a picture.
void checkTextures(const ContentLibrary& library, std::vector<ContentProblem>& problems);

}  // namespace cl
